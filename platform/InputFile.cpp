#include "platform/InputFile.h"

#include "platform/StrFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenInputFile(const std::string& path)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Reads of a regular file never wait for a writer; the flag is dropped so that they wait
    // for the disk as ordinary reads do.
    struct stat st {};
    int err = 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0 || (S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string InputFileErrorText(const std::string& path, int err)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "it is a folder, not a data file";
        if (!S_ISREG(st.st_mode))
            return "it is not a regular file";
        if (st.st_size == 0 && (err == 0 || err == EINVAL))
            return "the file is empty";
    }
    return err == 0 ? "the file is empty or not a regular file" : SystemErrorText(err);
}
