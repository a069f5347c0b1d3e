// A table of commands: each command id with its handler and its update rule. The main frame
// has one (shell/MainFrameCommands.h), each data window another (shell/DataFrameCommands.h)
// and each chart view its own (charts/PEView.h); the wx frames only look commands up in them
// and pass on what a table does not take.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// What an update rule sets on a command's menu item or button.
struct CommandUpdate {
    bool enabled = false;
    bool checked = false;
    std::optional<std::string> text; // a new item text, or none to keep it
};

// A command's menu text as a list, a button or a chart's own menu shows it: without its mnemonic
// ("&&" stays one "&") and without the key after its tab.
std::string MenuDisplayText(const std::string& menuText);

class CCommandTable {
public:
    // A handler gives false when the command is not for this table at the moment (a data
    // window without its document): the toolkit then offers it to the next window.
    using Handler = std::function<bool()>;
    // An update rule gives none for the same reason.
    using Rule = std::function<std::optional<CommandUpdate>()>;

    struct Entry {
        int id = 0;
        Handler run;  // empty: another window runs the command; this table only says its state
        Rule update;
    };

    // Adds a command. The handler may return nothing (it always takes the command) or be
    // nullptr (no handler here); the rule may return a CommandUpdate (it always answers) or be
    // nullptr (no rule here: the command's state is another's to say).
    template <class Run, class Update>
    void Add(int id, Run run, Update update)
    {
        Entry entry;
        entry.id = id;
        entry.run = MakeHandler(std::move(run));
        entry.update = MakeRule(std::move(update));
        m_entries.push_back(std::move(entry));
    }
    // Adds a command, or replaces the entry the table has for it in its place: a view's own
    // rule over the one of the view it derives from.
    template <class Run, class Update>
    void Set(int id, Run run, Update update)
    {
        if (Entry* entry = FindEntry(id)) {
            entry->run = MakeHandler(std::move(run));
            entry->update = MakeRule(std::move(update));
            return;
        }
        Add(id, std::move(run), std::move(update));
    }

    // Runs the command's handler; false when the table has none for it or the handler passes.
    bool Run(int id) const;
    // The command's update rule; none when the table has no entry or the rule passes.
    std::optional<CommandUpdate> Find(int id) const;
    // The rule's answer, disabled when there is none: what a frame shows for a command no
    // one takes.
    CommandUpdate Update(int id) const { return Find(id).value_or(CommandUpdate{}); }
    bool Has(int id) const { return FindEntry(id) != nullptr; }
    // Every entry in the order they were added (tests count them per id).
    const std::vector<Entry>& Entries() const { return m_entries; }

    // The rules most commands have.
    static CommandUpdate Enabled() { return CommandUpdate{true, false, std::nullopt}; }
    static CommandUpdate Disabled() { return CommandUpdate{}; }
    static CommandUpdate EnabledIf(bool enabled) { return CommandUpdate{enabled, false, std::nullopt}; }
    static CommandUpdate Checked(bool enabled, bool checked) { return CommandUpdate{enabled, checked, std::nullopt}; }

private:
    const Entry* FindEntry(int id) const;
    Entry* FindEntry(int id) { return const_cast<Entry*>(std::as_const(*this).FindEntry(id)); }

    template <class Run>
    static Handler MakeHandler(Run run)
    {
        if constexpr (std::is_same_v<Run, std::nullptr_t>)
            return {};
        else if constexpr (std::is_void_v<std::invoke_result_t<Run&>>)
            return [run = std::move(run)]() mutable {
                run();
                return true;
            };
        else
            return Handler(std::move(run));
    }

    template <class Update>
    static Rule MakeRule(Update update)
    {
        if constexpr (std::is_same_v<Update, std::nullptr_t>)
            return {};
        else if constexpr (std::is_same_v<std::invoke_result_t<Update&>, CommandUpdate>)
            return [update = std::move(update)]() mutable { return std::optional<CommandUpdate>(update()); };
        else
            return Rule(std::move(update));
    }

    std::vector<Entry> m_entries;
};
