// A chart view of a given class whose table notes each command it runs: every entry of the
// class's table, wrapped so that the handler that runs is seen, whoever asked for it (the chart's
// own menu, a frame's menu or key).
#pragma once

#include "charts/PEView.h"

#include <memory>
#include <utility>
#include <vector>

struct CommandNotes {
    std::vector<int> ran;  // the ids whose entries ran, in order
};

template <class View>
class NotingView final : public View, public CommandNotes {
public:
    using View::View;

protected:
    void AddCommands(CCommandTable& table) override
    {
        View::AddCommands(table);
        for (const CCommandTable::Entry& e : std::vector<CCommandTable::Entry>(table.Entries()))
            if (e.run)
                table.Set(e.id, [this, e] {
                    ran.push_back(e.id);
                    return e.run();
                }, e.update);
    }
};

// A view made for a test and where its notes are.
struct NotedView {
    std::unique_ptr<CPEView> view;
    CommandNotes* notes = nullptr;
};

template <class View>
NotedView MakeNotedView()
{
    auto view = std::make_unique<NotingView<View>>();
    CommandNotes* notes = view.get();
    return {std::move(view), notes};
}
