#pragma once
// The test classes of one folder are linked into one program, so that the
// program's libraries are linked once a folder instead of once a test. Every
// test source is compiled with this header included first: a test file ends
// as usual with QTEST_MAIN(X), QTEST_GUILESS_MAIN(X) or QTEST_APPLESS_MAIN(X),
// which here registers the class under its file's name (tst_x) instead of
// defining main(). The program's main (testmain.cpp) runs the one test named
// by its first argument, each in a process of its own, with the application
// object the macro asks for.
#include <QTest>

namespace testmain {

using Runner = int (*)(int argc, char** argv);

// Registers the test of `file` (its base name is the test's name).
bool Add(const char* file, Runner run);

} // namespace testmain

#define TESTMAIN_JOIN2(a, b) a##b
#define TESTMAIN_JOIN(a, b) TESTMAIN_JOIN2(a, b)

// Every QTEST_*MAIN macro expands to this one. The class may be named with
// its namespace, so the registration's own name comes from the line.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                              \
    [[maybe_unused]] static const bool TESTMAIN_JOIN(testmain_added_, __LINE__) =       \
        ::testmain::Add(                                                                 \
        __FILE__, [](int argc, char** argv) -> int {                                     \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();           \
            __VA_ARGS__                                                                  \
            TestObject tc;                                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                                   \
            return QTest::qExec(&tc, argc, argv);                                        \
        });
