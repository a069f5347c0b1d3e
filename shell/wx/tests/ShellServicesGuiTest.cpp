#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/ProcSettingsPsh.h"
#include "shell/wx/WxSettings.h"

namespace {

// The start-up lends the application every service; the frame's closing takes back the frame
// and the load host, and the shell's end takes back the rest.
TEST_F(ShellGuiTest, TheShellLendsItsServicesForItsRunAndTakesThemAllBack)
{
    ASSERT_TRUE(Start());
    ShellServices& services = theApp.Services();
    EXPECT_EQ(services.NoticeSink().Get(), &m_notices);
    EXPECT_EQ(services.Settings().Get(), &m_shell->Settings());
    EXPECT_NE(services.Launcher().Get(), nullptr);
    EXPECT_NE(services.Host().Get(), nullptr);
    EXPECT_NE(services.Dialogs().Get(), nullptr);
    EXPECT_NE(services.LoadHost().Get(), nullptr);
    EXPECT_EQ(services.MainFrame().Get(), &Frame()->Frame());
    EXPECT_EQ(services.ProcessingSheet().Get(), &m_shell->ProcessingSheet()->Model());
    EXPECT_EQ(services.ViewSheet().Get(), &m_shell->ViewSheet()->Model());
    INoticeSink& kept = theApp.Notices();

    Frame()->Destroy();
    PumpEvents();
    EXPECT_EQ(services.MainFrame().Get(), nullptr);
    EXPECT_EQ(services.LoadHost().Get(), nullptr);
    EXPECT_NE(services.Host().Get(), nullptr); // the shell is still there

    m_shell->ExitInstance();
    m_shell.reset();
    wxTheApp->SetTopWindow(nullptr);
    EXPECT_EQ(services.NoticeSink().Get(), nullptr);
    EXPECT_EQ(services.Settings().Get(), nullptr);
    EXPECT_EQ(services.Launcher().Get(), nullptr);
    EXPECT_EQ(services.Host().Get(), nullptr);
    EXPECT_EQ(services.Dialogs().Get(), nullptr);
    EXPECT_EQ(services.ProcessingSheet().Get(), nullptr);
    EXPECT_EQ(services.ViewSheet().Get(), nullptr);

    // A notice raised after the shell went is dropped, not sent to a sink that is gone.
    const size_t before = m_notices.texts.size();
    kept.Notice("after the shell", NOTICE_ERROR);
    EXPECT_EQ(m_notices.texts.size(), before);
}

// A second run of the shell in the same process starts from empty services again.
TEST_F(ShellGuiTest, ASecondShellLendsItsOwnServices)
{
    ASSERT_TRUE(Start());
    Stop();
    EXPECT_EQ(theApp.Services().Settings().Get(), nullptr);
    EXPECT_EQ(theApp.Services().MainFrame().Get(), nullptr);
    ASSERT_TRUE(Start());
    EXPECT_EQ(theApp.Services().Settings().Get(), &m_shell->Settings());
    EXPECT_EQ(theApp.Services().MainFrame().Get(), &Frame()->Frame());
}

} // namespace
