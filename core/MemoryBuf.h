// A read-only stream buffer over one block of memory (a mapped file), with a get window of at
// most 1 GiB that moves with the read position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ios>
#include <streambuf>

namespace halvane {

template <class CharT, class Traits = std::char_traits<CharT>>
class memorybuf : public std::basic_streambuf<CharT, Traits> {
public:
    using base_type = std::basic_streambuf<CharT, Traits>;
    using char_type = CharT;
    using traits_type = Traits;
    using int_type = typename Traits::int_type;
    using pos_type = typename Traits::pos_type;
    using off_type = typename Traits::off_type;

    // Largest get window, so that the bytes left in the window always fit a 32-bit count.
    static constexpr size_t MAX_WINDOW = 0x40000000;

    memorybuf(const char_type* block, size_t size)
        : m_begin(block), m_size(size), m_windowSize(size < MAX_WINDOW ? size : MAX_WINDOW)
    {
        memorybuf::setbuf(const_cast<char_type*>(block), static_cast<std::streamsize>(m_windowSize));
    }

    memorybuf(const memorybuf&) = delete;
    memorybuf& operator=(const memorybuf&) = delete;

protected:
    const char_type* BlockStart() const { return m_begin; }
    size_t BlockSize() const { return m_size; }

    // Offset of the get pointer from the block start. The get pointer is the read cursor.
    size_t GetPos() const { return static_cast<size_t>(this->gptr() - m_begin); }

    // Moves the get pointer to pos (<= block size), keeping the window when pos lies in it
    // and re-centring the window on pos otherwise.
    void SetGetPos(size_t pos)
    {
        const size_t winStart = static_cast<size_t>(this->eback() - m_begin);
        const size_t winEnd = static_cast<size_t>(this->egptr() - m_begin);
        if (m_hasWindow && pos >= winStart && pos <= winEnd)
            this->setg(this->eback(), Ptr(pos), this->egptr());
        else
            CentreWindow(pos);
    }

    // SetGetPos for a pos at or after the get pointer (so never before the window), with one
    // test: the forward scan moves the get pointer this way after every record.
    void AdvanceGetPos(size_t pos)
    {
        if (Ptr(pos) <= this->egptr())
            this->setg(this->eback(), Ptr(pos), this->egptr());
        else
            CentreWindow(pos);
    }

    std::streamsize showmanyc() override { return static_cast<std::streamsize>(m_size - GetPos()); }

    int_type underflow() override
    {
        const size_t pos = GetPos();
        if (pos >= m_size)
            return traits_type::eof();
        if (this->gptr() == this->egptr())
            CentreWindow(pos);
        return traits_type::to_int_type(*this->gptr());
    }

    int_type uflow() override
    {
        const int_type c = underflow();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            this->gbump(1);
        return c;
    }

    int_type pbackfail(int_type c) override
    {
        const size_t pos = GetPos();
        if (pos == 0)
            return traits_type::eof();
        const char_type prev = m_begin[pos - 1];
        if (!traits_type::eq_int_type(c, traits_type::eof()) &&
            !traits_type::eq(traits_type::to_char_type(c), prev))
            return traits_type::eof(); // the block is read-only: only its own byte goes back
        SetGetPos(pos - 1);
        return traits_type::to_int_type(prev);
    }

    pos_type seekpos(pos_type sp, std::ios_base::openmode = std::ios_base::in) override
    {
        const off_type pos = static_cast<off_type>(sp);
        if (pos < 0 || static_cast<uint64_t>(pos) > m_size)
            return pos_type(off_type(-1));
        SetGetPos(static_cast<size_t>(pos));
        return sp;
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir way,
                     std::ios_base::openmode which = std::ios_base::in) override
    {
        off_type from;
        if (way == std::ios_base::beg)
            from = 0;
        else if (way == std::ios_base::cur)
            from = static_cast<off_type>(GetPos());
        else if (way == std::ios_base::end)
            from = static_cast<off_type>(m_size);
        else
            return pos_type(off_type(-1));
        off_type pos;
        if (__builtin_add_overflow(from, off, &pos))
            return pos_type(off_type(-1));
        return seekpos(pos_type(pos), which);
    }

    // With a window: moves the get pointer to p (re-centring the window when p lies outside
    // it). Before any window: the window starts at p and holds n bytes, at most 1 GiB and no
    // further than the block end. A pointer outside the block gives null and changes nothing.
    base_type* setbuf(char_type* p, std::streamsize n) override
    {
        const auto addr = reinterpret_cast<uintptr_t>(p);
        const auto start = reinterpret_cast<uintptr_t>(m_begin);
        if (addr < start || addr - start > m_size)
            return nullptr;
        const size_t pos = addr - start;
        if (m_hasWindow) {
            SetGetPos(pos);
            return this;
        }
        size_t len = n > 0 ? static_cast<size_t>(n) : 0;
        if (len > MAX_WINDOW)
            len = MAX_WINDOW;
        if (len > m_size - pos)
            len = m_size - pos;
        this->setg(Ptr(pos), Ptr(pos), Ptr(pos + len));
        m_hasWindow = true;
        return this;
    }

    // Read-only: nothing can be written.
    int_type overflow(int_type = traits_type::eof()) override { return traits_type::eof(); }
    int sync() override { return 0; }

private:
    char_type* Ptr(size_t pos) const { return const_cast<char_type*>(m_begin + pos); }

    // Window of m_windowSize bytes around pos, clipped to the block.
    void CentreWindow(size_t pos)
    {
        const size_t half = m_windowSize / 2;
        const size_t start = pos > half ? pos - half : 0;
        const size_t end = m_size - start > m_windowSize ? start + m_windowSize : m_size;
        this->setg(Ptr(start), Ptr(pos), Ptr(end));
        m_hasWindow = true;
    }

    const char_type* m_begin;  // block start
    size_t m_size;             // block size in bytes
    size_t m_windowSize;       // the smaller of the block size and MAX_WINDOW
    bool m_hasWindow = false;
};

} // namespace halvane
