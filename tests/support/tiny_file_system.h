// A tmpfs of a few KiB mounted on a fresh folder, to see what a full file
// system does to the output files. Mounting needs privileges a test may not
// have: mounted() is then false and why() says what the system answered.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/temp_folder.h"

namespace veludra::testing {

class TinyFileSystem {
public:
    explicit TinyFileSystem(int kib) {
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
        if (::mount("veludra-test", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
                   "); a full file system cannot be tried";
        }
    }
    ~TinyFileSystem() {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace veludra::testing
