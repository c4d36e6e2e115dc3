#pragma once

#include <link.h>

#include <cstring>

// Whether a shared library whose path contains `name` is mapped into this process: tells
// a library opened on first use from one linked directly.
inline bool isLibraryLoaded(const char *name)
{
    struct Probe
    {
        const char *name;
        bool found = false;
    } probe{name};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *probe = static_cast<Probe *>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, probe->name))
                probe->found = true;
            return 0;
        },
        &probe);
    return probe.found;
}
