#include "Reservation.h"

#include <cstdio>
#include <sys/stat.h>

namespace rendolia::front {

const char *OverwriteOption(const std::vector<std::string> &Arguments, const char *Reserved)
{
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    char Rest = 0;
    struct stat Info {};
    if (Arguments.empty() || !Reserved
        || std::sscanf(Reserved, "%llu:%llu%c", &Device, &Inode, &Rest) != 2
        || lstat(Arguments.back().c_str(), &Info) != 0)
        return "-n";
    const bool Ours = S_ISREG(Info.st_mode) && Info.st_size == 0 && Info.st_dev == Device && Info.st_ino == Inode;
    return Ours ? "-y" : "-n";
}

} // namespace rendolia::front
