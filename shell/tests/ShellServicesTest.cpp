/*
 * Checks how services are lent to slots and taken back, and what callers see once a slot is empty.
 * A ServiceScope records what it makes, lends and is told to run at close, then undoes it in
 * reverse order, while the notices forward to whatever sink the slot holds at the moment of the
 * call. A logging sink makes that order visible by writing to a log that outlives it. The last
 * tests follow the main frame's slot through the progress callback.
 */
#include "shell/ShellServices.h"

#include "shell/MainFrame.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"
#include "shell/tests/ShellFakes.h"
#include "testsupport/RecordingSinks.h"
#include "workspace/PelmiraGUIDoc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {


// A service that writes its name into a log when it goes, and what its slot held then.
class LoggedNotices final : public INoticeSink {
public:
    // The log is kept by reference and written from the destructor, so it must be declared before
    // the scope that owns this sink. Without services the closing entry is the bare name.
    LoggedNotices(std::vector<std::string>& log, std::string name, ShellServices* services = nullptr)
        : m_log(log), m_name(std::move(name)), m_services(services)
    {
    }
    ~LoggedNotices() override
    {
        std::string entry = m_name;
        // Reading the slot during destruction shows whether the loan was ended first; a sink still
        // lent here would leave a dangling pointer behind.
        if (m_services)
            entry += m_services->NoticeSink().Get() ? " (still lent)" : " (slot empty)";
        m_log.push_back(entry);
    }
    void Notice(const std::string& text, int) override { m_log.push_back(m_name + ": " + text); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    ShellServices* m_services;
};

TEST(ShellServices, EverySlotIsEmptyAndTheNoticesSilentUntilSomethingIsLent)
{
    ShellServices services;
    EXPECT_EQ(services.NoticeSink().Get(), nullptr);
    EXPECT_EQ(services.Settings().Get(), nullptr);
    EXPECT_EQ(services.Launcher().Get(), nullptr);
    EXPECT_EQ(services.Host().Get(), nullptr);
    EXPECT_EQ(services.Dialogs().Get(), nullptr);
    EXPECT_EQ(services.LoadHost().Get(), nullptr);
    EXPECT_EQ(services.MainFrame().Get(), nullptr);
    EXPECT_EQ(services.ProcessingSheet().Get(), nullptr);
    EXPECT_EQ(services.ViewSheet().Get(), nullptr);
    // Notices() can be called with an empty slot: it gives a sink that drops the text, so callers
    // need no null check.
    services.Notices().Notice("nobody hears this", NOTICE_ERROR);
}

TEST(ShellServices, ANoticeRaisedAfterTheSinkIsGoneIsDropped)
{
    ShellServices services;
    std::vector<std::string> log;
    // Taken before any sink is lent, so the reference cannot be to the sink itself; it has to look
    // into the slot at each call.
    INoticeSink& kept = services.Notices(); // as a document keeps it
    {
        ServiceScope scope;
        scope.Lend(services.NoticeSink(), scope.Make<LoggedNotices>(log, "boxes"));
        kept.Notice("while there", NOTICE_WARNING);
    }
    EXPECT_EQ(services.NoticeSink().Get(), nullptr);
    kept.Notice("after it went", NOTICE_ERROR);
    // The second entry comes from the sink's destructor; the notice raised afterwards leaves no
    // trace.
    EXPECT_EQ(log, (std::vector<std::string>{"boxes: while there", "boxes"}));
}

TEST(ShellServices, AWorkspaceMadeWhileTheSinkWasThereStopsReportingOnceItGoes)
{
    CPelmiraGUIApp app;
    app.InitAppInfo("brisel");
    auto sink = std::make_unique<RecordingNotices>();
    app.Services().NoticeSink().Set(sink.get());
    CPelmiraGUIDoc doc(app.Notices(), SilentProgress());
    doc.ReportNotEnoughMemory(ENOMEM);
    ASSERT_EQ(sink->texts.size(), 1u);

    // The slot must be emptied before the sink is destroyed, or the document's next report would
    // go through a dangling pointer.
    app.Services().NoticeSink().Reset(sink.get());
    sink.reset();
    doc.ReportNotEnoughMemory(ENOMEM); // nowhere, and no crash
    app.ReportNotEnoughMemory(ENOMEM);
}

TEST(ShellServices, AScopeTakesBackWhatItLentAndDestroysWhatItOwnsLastFirst)
{
    ShellServices services;
    std::vector<std::string> log;
    {
        ServiceScope scope;
        scope.AtClose([&] { log.push_back("first step"); });
        LoggedNotices& first = scope.Make<LoggedNotices>(log, "first", &services);
        scope.Lend(services.NoticeSink(), first);
        // Registered between the two services, so at close it must run after the second is
        // destroyed and before the first is taken back.
        scope.AtClose([&] { log.push_back("second step"); });
        LoggedNotices& second = scope.Make<LoggedNotices>(log, "second", &services);
        scope.Lend(services.NoticeSink(), second); // a later service replaces the first
        services.Notices().Notice("hello", NOTICE_INFORMATION);
        EXPECT_TRUE(log.back() == "second: hello");
        // Drops the notice entry, so that the log compared below holds only what closing the scope
        // wrote.
        log.clear();
    }
    // The second is taken back before it goes; taking the first back finds the slot already
    // empty, and the steps run in their places.
    EXPECT_EQ(log, (std::vector<std::string>{"second (slot empty)", "second step", "first (slot empty)", "first step"}));
}

TEST(ShellServices, TakingBackAServiceLeavesALaterOneInItsSlot)
{
    ShellServices services;
    RecordingNotices early, late;
    ServiceScope scope;
    scope.Lend(services.NoticeSink(), early);
    services.NoticeSink().Set(&late); // lent by someone else since
    // Taking back compares the slot with the service that was lent: it holds late, not early, so
    // it is left alone.
    scope.Close();
    EXPECT_EQ(services.NoticeSink().Get(), &late);
    services.Notices().Notice("to the later sink", NOTICE_WARNING);
    EXPECT_TRUE(early.texts.empty());
    EXPECT_EQ(late.texts, (std::vector<std::string>{"to the later sink"}));
}

TEST(ShellServices, ClosingTwiceUndoesOnce)
{
    int steps = 0;
    ServiceScope scope;
    scope.AtClose([&] { ++steps; });
    scope.Close();
    scope.Close();
    // Counted before the scope's destructor runs; the second Close finds no steps left to undo.
    EXPECT_EQ(steps, 1);
}

TEST(ShellServices, TheSettingsOwnedByAScopeLeaveTheirSlotBeforeTheyGo)
{
    ShellServices services;
    {
        ServiceScope scope;
        auto& store = scope.Make<MemorySettingsStore>();
        // Lending after making matters: undone in reverse, the slot is emptied first and the store
        // destroyed next.
        scope.Lend(services.Settings(), store);
        EXPECT_EQ(services.Settings().Get(), &store);
    }
    EXPECT_EQ(services.Settings().Get(), nullptr);
}

// The progress callback steps the main frame of the services it is given, and no other.
TEST(ShellServices, TheProgressCallbackUsesTheServicesItIsGiven)
{
    AppOnFakeFrame given;
    AppOnFakeFrame other;
    given.frame.BeginProgress("Reading raw profile data...  ");
    // Both frames have progress under way, so a step sent to the wrong one would show as a
    // position other than 0.
    other.frame.BeginProgress("Reading raw wave data...  ");
    ProgressCallback(given.app.Services(), 30);
    EXPECT_EQ(given.frame.GetProgressCtrl().GetPos(), 30);
    EXPECT_EQ(other.frame.GetProgressCtrl().GetPos(), 0);

    ShellServices none;
    ProgressCallback(none, 60); // no frame: nothing happens
    EXPECT_EQ(given.frame.GetProgressCtrl().GetPos(), 30);
    // The global application has no frame lent either, so the 30 above can only have come through
    // the services passed in.
    EXPECT_EQ(theApp.Services().MainFrame().Get(), nullptr);
}

TEST(ShellServices, AMainFrameThatGoesEmptiesItsSlot)
{
    CPelmiraGUIApp app;
    MemorySettingsStore settings;
    {
        CMainFrame frame(app, settings);
        // Set directly, with no scope to take it back, so the frame's own destructor has to empty
        // the slot.
        app.Services().MainFrame().Set(&frame);
    }
    EXPECT_EQ(app.Services().MainFrame().Get(), nullptr);
    // Would step a destroyed frame if the slot still held its address.
    ProgressCallback(app.Services(), 10);
}

} // namespace
