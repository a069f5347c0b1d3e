// Record scanning over a mapped data file: a stream buffer over the block that finds
// checksummed records forward and backward, resynchronising byte by byte over bad stretches.
#pragma once

#include "core/MemoryBuf.h"
#include "core/SystemTime.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// A stream buffer over one memory block with the position helpers and time queries that
// record readers use. It never owns the memory.
class CMemDataBuffer : public halvane::memorybuf<char> {
public:
    CMemDataBuffer(const void* base, size_t size);
    ~CMemDataBuffer() override = default;

    // Offset of the get pointer from the block start.
    size_t GetPosition() const { return GetPos(); }
    // Moves the get pointer to pos; FALSE, changing nothing, when pos lies past the block end.
    BOOL SetPosition(size_t pos);
    const BYTE* GetCurrentPtr() const { return reinterpret_cast<const BYTE*>(this->gptr()); }
    // TRUE when the block lies in a mapped file that changed (shrank) or could not be read
    // while mapped: the unreadable part reads as zeros, so scans end early there, and a
    // result built from them is incomplete.
    BOOL IsDamaged() const;

    // Time of the first / last record of the id; empty here.
    virtual CSystemTime GetFirstRecordTime(BYTE id);
    virtual CSystemTime GetLastRecordTime(BYTE id);

protected:
    const BYTE* Data() const { return reinterpret_cast<const BYTE*>(BlockStart()); }

    const BYTE* m_pLastRecord = nullptr; // the last record found, null when none
    size_t m_nBlockSize;                 // bytes in the block
};

class WordSumIndex;

// The record scanner: finds records of the wanted id (255: any known id) by sync byte, size
// and checksum.
class CQlDataBuffer : public CMemDataBuffer {
public:
    static constexpr BYTE ANY_RECORD_ID = 255;

    CQlDataBuffer(const void* base, size_t size);
    ~CQlDataBuffer() override;

    // The block start (the file start, where the configuration records lie).
    const BYTE* GetData() const { return Data(); }
    void SetIdFilter(BYTE id) { m_nIdFilter = id; }
    BYTE GetIdFilter() const { return m_nIdFilter; }
    const BYTE* GetLastRecord() const { return m_pLastRecord; }
    BOOL IsWantedId(BYTE id) const;

    // Forward: from the block start / from the get pointer. A found record leaves the get
    // pointer just after it; the end leaves it where the scan stopped. Null at the end.
    const BYTE* FindFirstRecord(BYTE id = ANY_RECORD_ID);
    const BYTE* FindNextRecord()
    {
        // Inline for the common case of a caller going on record by record: the next of the
        // records already found ahead.
        if (m_aheadNext != m_aheadCount && GetPos() == m_aheadFrom && m_nIdFilter == m_aheadFilter) {
            m_bBeforeStart = false;
            return TakeAhead();
        }
        return FindNextRecordAfterBatch();
    }
    // Backward: from the last byte / from the get pointer. A found record leaves the get
    // pointer one byte before it; for a record at the block start the get pointer stays at 0
    // and the next FindPrevRecord returns null.
    const BYTE* FindLastRecord(BYTE id = ANY_RECORD_ID);
    const BYTE* FindPrevRecord();

    // Time of the first record of the id (get pointer left after it) / of the last one (get
    // pointer left before it); empty when there is none or it is too short for a clock.
    CSystemTime GetFirstRecordTime(BYTE id) override;
    CSystemTime GetLastRecordTime(BYTE id) override;

    // Sets the filter to REC_WAVE_PARAMS and moves the get pointer to the first such record
    // whose time is later than time; the next FindNextRecord returns it. FALSE at the end.
    BOOL FindWaveParamsAfter(const CSystemTime& time);

protected:
    pos_type seekpos(pos_type sp, std::ios_base::openmode which = std::ios_base::in) override;

private:
    static constexpr size_t NOT_FOUND = static_cast<size_t>(-1);

    // Size in bytes of the wanted, whole record at pos, or 0 when none starts there. backward
    // tells which way the scan goes, so that word sums are made on the side it goes to.
    size_t CandidateSize(size_t pos, bool backward);
    // The checksum test of the n-byte record at pos (which lies inside the block).
    bool ChecksumMatches(size_t pos, size_t n, bool backward);
    struct Found {
        size_t pos;  // record start
        size_t size; // bytes
    };
    // Up to want successive records from from on, each searched for from the end of the one
    // before, that start at least 11 bytes before the end; their number. Fewer than want: the
    // scan reached the end, and *stop is where the byte-by-byte scan ended.
    size_t NextCandidates(size_t from, Found* found, size_t want, size_t* stop)
    {
        return (this->*m_pScan)(from, found, want, stop);
    }
    // NextCandidates with the window sum inlined in its loop, one compiled form for each
    // instruction set; the one the processor runs is chosen at construction.
    using WindowFunction = uint16_t (*)(const void*, size_t);
    template <WindowFunction Window> size_t ScanFor(size_t from, Found* found, size_t want, size_t* stop);
    size_t ScanLoop(size_t from, Found* found, size_t want, size_t* stop, WindowFunction window);
    // The first of them: its start, or NOT_FOUND with *stop set.
    size_t NextCandidate(size_t from, size_t* size, size_t* stop);
    // FindNextRecord where the records found ahead do not go on: a new batch, or the end.
    const BYTE* FindNextRecordAfterBatch();
    // Returns the next record found ahead (there is one) and leaves the get pointer after it.
    const BYTE* TakeAhead()
    {
        const Found& found = m_ahead[m_aheadNext++];
        m_pLastRecord = Data() + found.pos;
        m_nLastRecordSize = found.size;
        m_aheadFrom = found.pos + found.size;
        AdvanceGetPos(m_aheadFrom); // records found ahead lie after the get pointer
        return m_pLastRecord;
    }
    // Time of a found record of n bytes, empty when it is too short to hold one.
    static CSystemTime RecordTime(const BYTE* record, size_t n);

    BYTE m_nIdFilter = ANY_RECORD_ID;
    const bool* m_pKnownIds;     // IsKnownRecordId of every byte value
    WindowFunction m_pWindowSum; // the fixed-step word sum for records up to a wide window
    size_t (CQlDataBuffer::*m_pScan)(size_t, Found*, size_t, size_t*); // ScanFor of that sum
    size_t m_nLastRecordSize = 0;
    // The backward scan has passed the block start; valid while the get pointer is at 0.
    bool m_bBeforeStart = false;

    // Word sums of the stretch of damaged data being scanned, made when first needed: damaged
    // data holds many sync bytes whose random size words claim long records, and these sums
    // spare a pass over up to 128 KiB for each of them.
    std::unique_ptr<WordSumIndex> m_pSums;

    // Records the forward scan found ahead of the caller: valid while the get pointer stays at
    // m_aheadFrom (the end of the last record returned) and the filter at m_aheadFilter.
    static constexpr size_t AHEAD = 32;
    std::array<Found, AHEAD> m_ahead;
    size_t m_aheadNext = 0, m_aheadCount = 0, m_aheadWant = 1;
    size_t m_aheadFrom = NOT_FOUND;
    size_t m_aheadStop = 0;     // where the batch's scan ended when it found fewer than wanted
    bool m_aheadAtEnd = false; // so: it reached the end, and no record follows the last one
    BYTE m_aheadFilter = ANY_RECORD_ID;
};
