// The main() of every test program: runs the registered test named by the
// first argument with the remaining arguments (QTest's options). Without an
// argument it lists its tests; an unknown name is a usage error.
#include "testmain.h"
#include "lockwait.h"
#include "testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace testmain {
namespace {

std::map<std::string, Runner>& Tests()
{
    static std::map<std::string, Runner> tests;
    return tests;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

bool Add(const char* file, Runner run)
{
    const std::string name = BaseName(file);
    if (!Tests().emplace(name, run).second) {
        std::fprintf(stderr, "Two tests are named %s in one program.\n", name.c_str());
        std::abort();
    }
    return true;
}

} // namespace testmain

int main(int argc, char** argv)
{
    const auto& tests = testmain::Tests();
    if (argc < 2) {
        for (const auto& t : tests)
            std::printf("%s\n", t.first.c_str());
        return 0;
    }
    const auto test = tests.find(argv[1]);
    if (test == tests.end()) {
        std::fprintf(stderr, "%s: no test named %s\nusage: %s TEST [QTest options]\nTESTS:\n", argv[0], argv[1],
                     argv[0]);
        for (const auto& t : tests)
            std::fprintf(stderr, "  %s\n", t.first.c_str());
        return 2;
    }
    // The test sees itself as the program it was before it shared one, named
    // <folder>_[ui_]<test>: the application's name (and with it the
    // application's data folder) stays its own while tests run side by side.
    std::string self = argv[0];
    const std::string suffix = "tests";
    if (self.size() >= suffix.size() && self.compare(self.size() - suffix.size(), suffix.size(), suffix) == 0)
        self.replace(self.size() - suffix.size(), suffix.size(), test->first);
    std::vector<char*> args{self.data()};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    testsupport::InstallLockWaitLayer();
    testsupport::FailBoxesWhileHeld();
    return test->second(argc - 1, args.data());
}
