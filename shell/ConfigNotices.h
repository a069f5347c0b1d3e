// The notices a data file's configuration raises when its header is read (a measurement or
// average interval the instrument changes, say). Every data document of a file reads the
// same header, so the notices are gathered while the file is opened and each is shown once
// when its documents have loaded. Outside an opening they are dropped.
#pragma once

#include "core/Notices.h"

#include <string>
#include <utility>
#include <vector>

class CPelmiraGUIDoc;

class CConfigNotices final : public INoticeSink {
public:
    CConfigNotices() = default;
    CConfigNotices(const CConfigNotices&) = delete;
    CConfigNotices& operator=(const CConfigNotices&) = delete;

    // Kept while an opening gathers them, once each; dropped otherwise.
    void Notice(const std::string& text, int kind) override;
    // An opening into the workspace starts: the headers of its raw and processed files send
    // their notices here.
    void Begin(CPelmiraGUIDoc& workspace);
    // The opening ended: the headers send no more, and each notice gathered goes to notices.
    void ShowGathered(CPelmiraGUIDoc& workspace, INoticeSink& notices);

private:
    bool m_gathering = false;
    std::vector<std::pair<std::string, int>> m_gathered;
};
