// A guard macro, not #pragma once: the precompiled header reaches this file
// by its absolute path and the sources by a relative one, and GCC does not
// always see the two as one file once a cached precompiled header is used.
#ifndef VORN_TESTS_TESTMAIN_H
#define VORN_TESTS_TESTMAIN_H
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

// How long a test waits for what it needs (a server's readiness, a program's
// end, a window, an event). A wait ends as soon as what it waits for comes, so
// the bound costs nothing and holds at any load of the machine: it is reached
// only when that hangs. It stays below CTest's limit of a test, so that the
// test itself says what it waited for.
inline constexpr int HangMs = 4 * 60 * 1000;

using Runner = int (*)(int argc, char** argv);

// Registers the test of `file` (its base name is the test's name).
bool Add(const char* file, Runner run);

} // namespace testmain

#define TESTMAIN_JOIN2(a, b) a##b
#define TESTMAIN_JOIN(a, b) TESTMAIN_JOIN2(a, b)

// Every QTEST_*MAIN macro expands to this one. The class may be named with
// its namespace, and two tests compiled in one batch may register on the same
// line: the registration takes its name from a counter.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                              \
    [[maybe_unused]] static const bool TESTMAIN_JOIN(testmain_added_, __COUNTER__) =    \
        ::testmain::Add(                                                                 \
        __FILE__, [](int argc, char** argv) -> int {                                     \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();           \
            __VA_ARGS__                                                                  \
            TestObject tc;                                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                                   \
            return QTest::qExec(&tc, argc, argv);                                        \
        });

// Qt's QTRY_ macros give up after 5 s, which a loaded machine crosses; these
// wait up to HangMs instead, and stop at once when the test has failed
// meanwhile (a handler's check). A wait that fails fails at once, not after
// Qt's twice as long again spent to learn when the condition would have held.
#define TESTMAIN_WAIT(expr)                                                              \
    (void)QTest::qWaitFor(                                                               \
        [&]() -> bool { return (QTest::runningTest() && QTest::currentTestFailed()) || bool(expr); }, \
        ::testmain::HangMs)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr)                                                                \
    do {                                                                                 \
        TESTMAIN_WAIT(expr);                                                             \
        QVERIFY(expr);                                                                   \
    } while (false)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, message)                                                      \
    do {                                                                                 \
        TESTMAIN_WAIT(expr);                                                             \
        QVERIFY2(expr, message);                                                         \
    } while (false)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected)                                                     \
    do {                                                                                 \
        TESTMAIN_WAIT((expr) == (expected));                                             \
        QCOMPARE(expr, expected);                                                        \
    } while (false)

#endif // VORN_TESTS_TESTMAIN_H
