// The "Export Raw Data" and "Export Processed Data" dialogs as plain models: the check boxes
// with their option bits and the rules that enable them, the time span and its check, the
// output base and the "View file" list of the files an export wrote, the destination chosen
// with the folder chooser and the analog-scaling box. The wx dialog shows the controls and
// hands their states and texts to the model.
#pragma once

#include "platform/OleDateTime.h"
#include "shell/ModalRunner.h"
#include "workspace/ExportDialogModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CAnalogScalingDlg;
class CPelmiraGUIDoc;
class ILauncher;
class INoticeSink;

// A check box: its id, its text, the option bits it stands for (none for the four options)
// and its column among the data-file boxes.
struct ExportBoxDef {
    int id;
    const char* label;
    uint32_t bits;
    int column;
};

// A row of the "View file" table: the caption the list shows and the suffix of its file.
struct ViewFileRow {
    const char* caption;
    const char* suffix;
};

// What tells the two dialogs apart besides their rules: texts and tables.
struct ExportDialogTables {
    ExportDialogKind kind;
    const char* caption;
    const char* fromLabel;
    const char* toLabel;
    std::span<const ExportBoxDef> dataFileBoxes;
    std::span<const ExportBoxDef> optionBoxes; // velocity time, interpolation, analog scaling, raw pings
    std::span<const ViewFileRow> viewFileRows;
};

// The suffix a raw caption names: from its last "." up to its last ")"; empty when either
// is missing or they stand the other way round.
std::string SuffixOfCaption(const std::string& caption);

class CExportDataDlg {
public:
    enum ControlId {
        IDC_HEADER = 1181, IDC_VELOCITY = 1303, IDC_AMPLITUDE = 1306, IDC_CORRELATION = 1310, IDC_SENSORS = 1309,
        IDC_PROFILE = 1562, IDC_PROFILE_CSV = 1574, IDC_NMEA = 1576, IDC_DIAGNOSTICS = 1311, IDC_RANGE = 1307,
        IDC_WAVE = 1205, IDC_WAVE_PARAMETERS = 1125, IDC_ENERGY_SPECTRA = 1127, IDC_DIRECTIONAL_SPECTRA = 1129,
        IDC_WFT = 1138, IDC_FOURIER = 1130, IDC_FULL_DIRECTIONAL = 1132, IDC_AST_SERIES = 1133,
        IDC_VELOCITY_TIME = 1328, IDC_INTERPOLATION = 1336, IDC_ANALOG_SCALING = 1517, IDC_RAW_PINGS = 1518,
        IDC_FROM_LABEL = 1493, IDC_FROM = 1304, IDC_TO_LABEL = 1494, IDC_TO = 1214, IDC_DELIMITER = 1575,
        IDC_DESTINATION = 1135, IDC_BROWSE = 1136, IDC_VIEW_FILE = 1179,
    };
    static constexpr const char* kBadSpanText = "Please enter a valid time span.";
    static constexpr const char* kBadTimeText = "Please enter a valid date and/or time.";
    // Two times closer than this count as the same moment; a time this close to zero is none.
    static constexpr double kHalfSecondDays = 0.5 / 86400.0;

    // The dialog of the model's kind, filled from it.
    static std::unique_ptr<CExportDataDlg> Create(CPelmiraGUIDoc& doc, const ExportDialogModel& model,
                                                  ILauncher& launcher, INoticeSink& notices);
    virtual ~CExportDataDlg() = default;
    CExportDataDlg(const CExportDataDlg&) = delete;
    CExportDataDlg& operator=(const CExportDataDlg&) = delete;

    ExportDialogKind Kind() const { return m_tables.kind; }
    const char* Caption() const { return m_tables.caption; }
    const char* FromLabel() const { return m_tables.fromLabel; }
    const char* ToLabel() const { return m_tables.toLabel; }
    std::span<const ExportBoxDef> DataFileBoxes() const { return m_tables.dataFileBoxes; }
    std::span<const ExportBoxDef> OptionBoxes() const { return m_tables.optionBoxes; }
    std::span<const ViewFileRow> ViewFileRows() const { return m_tables.viewFileRows; }

    // The boxes checked and enabled from the members, the limits of the span taken.
    void OnInitDialog();

    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;
    void SetCheck(int id, bool checked);
    bool IsFromEnabled() const { return m_bFromEnabled; }
    bool IsToEnabled() const { return m_bToEnabled; }
    // The span's fields as the dialog shows them.
    std::string FromText() const;
    std::string ToText() const;

    // The option bits of the checked data-file boxes.
    uint32_t PackOptions() const;
    // The span rules over m_timeFrom and m_timeTo; true when the span may be exported.
    bool IsSpanAccepted() const;

    // "Export" with the fields' texts (the boxes are set through SetCheck): reads them, checks
    // the span, exports when a data-file box is checked and refreshes the list. False, with
    // the notice shown and nothing exported, when a time text or the span is refused.
    bool OnOK(const std::string& fromText, const std::string& toText, const std::string& delimiter,
              const std::string& destination);

    // The destination and the data file's name without extension.
    void BuildOutputBase();
    // The rows whose file exists under the output base, in table order; the first selected.
    void FillViewFileList();
    struct ViewFileItem {
        std::string caption;
        size_t row; // index into ViewFileRows()
    };
    const std::vector<ViewFileItem>& ViewFiles() const { return m_viewFiles; }
    int m_nViewFileSel = -1;
    // The path of a list item's file; empty for an item the list does not hold.
    std::string ViewFilePath(size_t item) const;
    // Opens the list item's file with the user's text editor (a failed start is ignored).
    void OpenViewFile(size_t item);

    // The folder the chooser returned becomes the destination, ending with a separator.
    void SetChosenFolder(const std::string& folder);
    // Box 1517 clicked: when now checked, runs the analog-scaling dialog on copies of the
    // document's two inputs and stores its values back on OK.
    void OnAnalogScaling(bool checked, IModalRunner<CAnalogScalingDlg>& runner);

    CPelmiraGUIDoc& Document() { return m_doc; }
    const CPelmiraGUIDoc& Document() const { return m_doc; }

    int m_nInstrumentType = 3;
    COleDateTime m_timeFrom, m_timeTo;
    COleDateTime m_timeFirst, m_timeLast;
    std::string m_strDelimiter = ";";
    std::string m_strDestination;
    uint32_t m_nOptions = 0;
    std::string m_strOutputBase;

protected:
    CExportDataDlg(const ExportDialogTables& tables, CPelmiraGUIDoc& doc, const ExportDialogModel& model,
                   ILauncher& launcher, INoticeSink& notices);
    // What the instrument type disables and clears.
    virtual void ApplyInstrumentRules() = 0;
    // The data file whose name the output files carry.
    virtual std::string DataFilePath() const = 0;
    // The file suffix of a list item.
    virtual std::string SuffixOf(const ViewFileItem& item) const = 0;
    void Disable(int id, bool clear);
    void Clear(int id) { m_boxes[id].checked = false; }

private:
    struct BoxState {
        bool checked = false;
        bool enabled = true;
    };
    const ExportDialogTables& m_tables;
    CPelmiraGUIDoc& m_doc;
    ILauncher& m_launcher;
    INoticeSink& m_notices;
    std::map<int, BoxState> m_boxes;
    bool m_bFromEnabled = true;
    bool m_bToEnabled = true;
    std::vector<ViewFileItem> m_viewFiles;
};

class CRawDataExportDlg final : public CExportDataDlg {
public:
    static constexpr int IDD = 235;
    CRawDataExportDlg(CPelmiraGUIDoc& doc, const ExportDialogModel& model, ILauncher& launcher, INoticeSink& notices);

protected:
    void ApplyInstrumentRules() override;
    std::string DataFilePath() const override;
    std::string SuffixOf(const ViewFileItem& item) const override { return SuffixOfCaption(item.caption); }
};

class CProcDataExportDlg final : public CExportDataDlg {
public:
    static constexpr int IDD = 229;
    CProcDataExportDlg(CPelmiraGUIDoc& doc, const ExportDialogModel& model, ILauncher& launcher, INoticeSink& notices);

protected:
    void ApplyInstrumentRules() override;
    std::string DataFilePath() const override;
    std::string SuffixOf(const ViewFileItem& item) const override { return ViewFileRows()[item.row].suffix; }
};
