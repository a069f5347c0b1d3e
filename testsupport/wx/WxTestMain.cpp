// The window tests' main: starts wxWidgets in the test process and runs the tests. Without a
// display it runs itself again under Xvfb; listing the tests needs no display at all.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // A toolkit assertion fails the running test instead of opening a dialog.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override
    {
        ADD_FAILURE() << "wx assertion " << wxString(cond).utf8_string() << " in " << wxString(func).utf8_string()
                      << " (" << wxString(file).utf8_string() << ":" << line << "): " << wxString(msg).utf8_string();
    }
};

bool IsListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Runs the same command line under xvfb-run; returns only when that fails.
int RunUnderXvfb(int argc, char** argv)
{
    setenv("BRISEL_UNDER_XVFB", "1", 1);
    std::vector<char*> args;
    args.push_back(const_cast<char*>("xvfb-run"));
    args.push_back(const_cast<char*>("-a"));
    args.push_back(const_cast<char*>("-s"));
    args.push_back(const_cast<char*>("-noreset -screen 0 1280x1024x24"));
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "No display, and xvfb-run could not be started.\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!IsListing(argc, argv) && !HasDisplay() && !std::getenv("BRISEL_UNDER_XVFB"))
        return RunUnderXvfb(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    if (IsListing(argc, argv) || ::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "The window toolkit could not start (no display?).\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
