/*
 * Stores and reloads a workspace through one Serialize method that works in both directions, and
 * wraps it for files on disk with user notices and a modified flag. A load reads into local copies
 * and records each created document, so a failure can close those documents and leave the current
 * items as they were. Once a load succeeds, stored Windows paths that do not exist here are looked
 * up beside the workspace file. The last functions word the messages for missing, empty or damaged
 * files.
 */
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/QlFile.h"
#include "core/SplitPath.h"
#include "platform/StrFormat.h"

#include <filesystem>
#include <system_error>
#include <utility>

// Each document goes back to the creator that made it rather than being deleted here. Clearing the
// list afterwards makes a second call do nothing.
void CCreatedDocuments::DiscardAll()
{
    for (auto it = m_documents.rbegin(); it != m_documents.rend(); ++it)
        it->first->DiscardObject(it->second);
    m_documents.clear();
}

void SerializeDocumentList(CArchive& ar, const std::vector<CObject*>& documents,
                           const CClassRegistry& registry, CCreatedDocuments& created)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(documents.size());
        for (CObject* document : documents) {
            // This name is the key that loading looks up in the class registry, so a class renamed
            // or unregistered makes existing workspace files unreadable.
            ar << std::string(document->GetRuntimeClassName());
            document->Serialize(ar);
        }
        return;
    }
    // Taken before the read so that the exception points at the count itself and not at the byte
    // after it.
    const size_t countOffset = ar.GetPosition();
    int32_t count = 0;
    ar >> count;
    if (count <= 0)
        return;
    // Every entry holds at least its class name: a count the bytes left cannot hold is
    // damage, and reading on would only desynchronise the stream.
    if (static_cast<uint64_t>(count) > ar.BytesLeft() / kMinDocumentEntryBytes)
        throw CArchiveException(CArchiveException::badLength, StrPrintf("document count %d", count), countOffset);
    // The count is now between 1 and half the bytes left: with 10 bytes remaining, 5 entries pass
    // and 6 have already thrown.
    for (int32_t i = 0; i < count; ++i) {
        const size_t nameOffset = ar.GetPosition();
        std::string name;
        ar >> name;
        IClassCreator& creator = registry.Require(name, nameOffset);
        CObject* document = creator.CreateObject();
        if (!document)
            throw CArchiveException(CArchiveException::badClass, "no document of class \"" + name + "\"", nameOffset);
        // Recorded before its data is read. If Serialize throws, the half-read document is already
        // in the list and the caller's DiscardAll closes it too.
        created.Add(creator, document);
        document->Serialize(ar);
    }
}

CWorkspaceVersionError::CWorkspaceVersionError(int version)
    : std::runtime_error(StrPrintf("workspace version %d", version)), m_version(version)
{
}

namespace {

// Sets the loading flag and clears it however the read ends.
class LoadingFlagGuard {
public:
    explicit LoadingFlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~LoadingFlagGuard() { m_flag = false; }
    // A copy would clear the flag when it is destroyed, while the read is still running.
    LoadingFlagGuard(const LoadingFlagGuard&) = delete;
    LoadingFlagGuard& operator=(const LoadingFlagGuard&) = delete;

private:
    bool& m_flag;
};

// True for a backslash anywhere or for a drive letter and colon at the start, so "C:/data" counts
// as well. A path such as "/data/a" does not.
bool LooksWindowsPath(const std::string& path)
{
    return path.find('\\') != std::string::npos ||
           (path.size() >= 2 && path[1] == ':' &&
            ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')));
}

bool Exists(const std::string& path)
{
    // The error_code overload reports failures without throwing; a path that cannot be examined
    // then counts as absent.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path), ec);
}

} // namespace

void CPelmiraGUIDoc::Serialize(CArchive& ar)
{
    static const std::vector<CObject*> kNoDocuments;
    CCreatedDocuments created;
    // The document lists in their fixed order; a list without an archiver stands as an empty one.
    auto serializeDocumentLists = [&] {
        for (IDocumentListArchiver* list : m_documentLists) {
            // A missing archiver still has to take its turn: storing writes a count of 0, and
            // loading reads that list through the registry, so the lists after it stay aligned.
            if (list)
                list->Serialize(ar, *m_pClassRegistry, created);
            else
                SerializeDocumentList(ar, kNoDocuments, *m_pClassRegistry, created);
        }
    };
    if (ar.IsStoring()) {
        // The version goes first so that a reader can refuse the file before touching the rest.
        // The items below must keep the same order as in the loading branch, since nothing in the
        // stream labels them.
        ar << kWorkspaceVersion;
        ar << m_strDataFilePath << m_strRawFilePath << m_strProcessedFilePath;
        m_rawFileInfo.Serialize(ar);
        m_processedFileInfo.Serialize(ar);
        m_profProcParam.Serialize(ar);
        m_waveProcParam.Serialize(ar);
        m_viewSettings.Serialize(ar);
        serializeDocumentLists();
        // Stays set until SaveWorkspaceFile clears it after the file is written, so a failed write
        // leaves the document marked as modified.
        SetModifiedFlag(true);
        return;
    }

    int32_t version = 0;
    try {
        ar >> version;
    } catch (...) {
        *m_pLoadingWorkspace = false;
        throw;
    }
    // Only an exact match is accepted; lower and higher versions are refused alike, before any
    // document is created.
    if (version != kWorkspaceVersion) {
        m_pNotices->Notice(kInvalidWorkspaceText, NOTICE_WARNING);
        *m_pLoadingWorkspace = false;
        SetModifiedFlag(false);
        throw CWorkspaceVersionError(version);
    }
    // The file is read into a copy of the document's own items, which it takes over only
    // when the whole file was read: a refused file leaves nothing of itself behind. The copies
    // start from the current items because the file headers do not archive everything.
    std::string dataPath, rawPath, processedPath;
    CFileInfo rawFileInfo = m_rawFileInfo;
    CFileInfo processedFileInfo = m_processedFileInfo;
    CProfProcParam profProcParam = m_profProcParam;
    CWaveProcParam waveProcParam = m_waveProcParam;
    CViewSettings viewSettings = m_viewSettings;
    try {
        ar >> dataPath >> rawPath >> processedPath;
        // Declared inside the try block, so the flag is up while headers, settings and documents
        // are read and drops before the new values are taken over below.
        LoadingFlagGuard loading(*m_pLoadingWorkspace);
        rawFileInfo.Serialize(ar);
        processedFileInfo.Serialize(ar);
        profProcParam.Serialize(ar);
        waveProcParam.Serialize(ar);
        viewSettings.Serialize(ar);
        serializeDocumentLists();
    } catch (...) {
        *m_pLoadingWorkspace = false;
        created.DiscardAll();
        throw;
    }
    // All reading is done at this point. Anything that can fail on file content belongs above, or
    // a bad file could leave the document half replaced.
    m_strDataFilePath = std::move(dataPath);
    m_strRawFilePath = std::move(rawPath);
    m_strProcessedFilePath = std::move(processedPath);
    m_rawFileInfo = rawFileInfo;
    m_processedFileInfo = processedFileInfo;
    m_profProcParam = profProcParam;
    m_waveProcParam = waveProcParam;
    m_viewSettings = viewSettings;
    created.Release();
    SetModifiedFlag(true);
}

BOOL CPelmiraGUIDoc::LoadWorkspaceFile(const std::string& path)
{
    // A missing file gets the program's own message, as a missing data file does.
    std::error_code ec;
    // Only a path reported as not found ends here. Other access problems go on to LoadFromFile and
    // are reported from the archive exception.
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found) {
        *m_pLoadingWorkspace = false;
        m_pNotices->Notice(MissingFileText(path), NOTICE_ERROR);
        return FALSE;
    }
    try {
        CArchive ar = CArchive::LoadFromFile(std::filesystem::path(path));
        Serialize(ar);
    } catch (const CWorkspaceVersionError&) {
        // No notice here, because Serialize showed one before it threw.
        return FALSE;
    } catch (const CArchiveException& e) {
        *m_pLoadingWorkspace = false;
        // A file that cannot be read at all, or one whose bytes are no workspace.
        if (e.GetCause() == CArchiveException::fileError)
            m_pNotices->Notice(std::string("Failed to open document.\n") + e.what(), NOTICE_ERROR);
        else
            m_pNotices->Notice(DamagedWorkspaceText(path), NOTICE_ERROR);
        return FALSE;
    }
    ResolveWorkspacePaths(path);
    // Must come after Serialize, which leaves the document marked as modified when a load
    // succeeds.
    SetModifiedFlag(false);
    return TRUE;
}

BOOL CPelmiraGUIDoc::SaveWorkspaceFile(const std::string& path)
{
    try {
        // The whole workspace is built in memory first. An exception during Serialize therefore
        // comes before the target file is opened, and an existing file keeps its content.
        CArchive ar;
        Serialize(ar);
        ar.SaveToFile(std::filesystem::path(path));
    } catch (const CArchiveException& e) {
        m_pNotices->Notice("An unexpected error occurred while writing " + path + ".\n" + e.what(), NOTICE_ERROR);
        return FALSE;
    }
    SetModifiedFlag(false);
    return TRUE;
}

void CPelmiraGUIDoc::ResolveWorkspacePaths(const std::string& workspacePath)
{
    const std::filesystem::path folder = std::filesystem::path(workspacePath).parent_path();
    for (std::string* path : {&m_strDataFilePath, &m_strRawFilePath, &m_strProcessedFilePath}) {
        // Only a Windows path that does not exist as stored is replaced. With the workspace in
        // "/data/site" and a stored "D:\runs\dep.skq", the candidate is "/data/site/dep.skq".
        if (path->empty() || !LooksWindowsPath(*path) || Exists(*path))
            continue;
        const std::string name = CSplitPath::LastComponent(*path);
        if (name.empty())
            continue;
        const std::string beside = (folder / name).string();
        // Without a file there, the stored path stays, so later messages still name the place the
        // workspace recorded.
        if (Exists(beside))
            *path = beside;
    }
}

std::string CPelmiraGUIDoc::MissingFileText(const std::string& path) { return path + CQlFile::kFileNotFoundText; }

std::string CPelmiraGUIDoc::MissingDataFileText(const std::string& path)
{
    return "The data file of this workspace cannot be found:\n" + path;
}

// The checks go from general to specific: absent, not a regular file, empty, and finally a file
// with content that was not recognised. Each one relies on those before it having passed.
std::string CPelmiraGUIDoc::DataFileProblemText(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return MissingDataFileText(path);
    if (!std::filesystem::is_regular_file(status))
        return "The data file of this workspace is not a file:\n" + path;
    // On failure the size is not meaningful, so the error code is tested before comparing with 0;
    // such a file gets the last message.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size == 0)
        return "The data file of this workspace exists but is empty:\n" + path;
    return "The data file of this workspace is not a data file:\n" + path;
}

std::string CPelmiraGUIDoc::DamagedWorkspaceText(const std::string& path)
{
    return path + "\n" + kInvalidWorkspaceText;
}
