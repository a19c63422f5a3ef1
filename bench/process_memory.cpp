/*
 * Measures a process's memory from Linux's /proc. The kernel's own totals come from smaps_rollup,
 * while the session figure is worked out page by page: the physical frames of the process and of
 * the session's processes are gathered from pagemap, and each frame's cost is split among those
 * that map it. A figure that cannot be had is -1.
 */
#include "bench/process_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace bench {

namespace {

// The physical frames of a process's resident pages (reading them needs root; none otherwise).
std::unordered_set<std::uint64_t> framesOf(pid_t pid) {
    std::unordered_set<std::uint64_t> frames;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    FILE* pagemap = std::fopen(("/proc/" + std::to_string(pid) + "/pagemap").c_str(), "rb");
    if (pagemap == nullptr) {
        return frames;
    }
    const long page = sysconf(_SC_PAGESIZE);
    std::string line;
    while (std::getline(maps, line)) {
        // A line starts with "from-to" in hexadecimal; the first conversion stops at the dash and
        // the second starts just after it.
        const std::uint64_t from = std::strtoull(line.c_str(), nullptr, 16);
        const std::uint64_t to = std::strtoull(line.c_str() + line.find('-') + 1, nullptr, 16);
        // The pagemap file holds one 8-byte entry per virtual page: with 4096-byte pages, address
        // 0x400000 is entry 1024, at byte 8192.
        if (line.find("[vsyscall]") != std::string::npos ||
            std::fseek(pagemap, long(from / std::uint64_t(page) * 8), SEEK_SET) != 0) {
            continue;
        }
        for (std::uint64_t at = from; at < to; at += std::uint64_t(page)) {
            std::uint64_t entry = 0;
            if (std::fread(&entry, sizeof entry, 1, pagemap) != 1) {
                break;
            }
            // Bit 63 says the page is in memory and the low 55 bits are then its frame number. For
            // a swapped page those bits mean something else, and an unprivileged reader gets zero,
            // so both cases are left out.
            const bool present = (entry >> 63) & 1;
            const std::uint64_t frame = entry & ((std::uint64_t(1) << 55) - 1);
            if (present && frame != 0) {
                frames.insert(frame);
            }
        }
    }
    std::fclose(pagemap);
    return frames;
}

long sessionKbOf(pid_t pid, const std::vector<pid_t>& session) {
    const std::unordered_set<std::uint64_t> own = framesOf(pid);
    // Without readable frames there is nothing to divide, and 0 would look like a real
    // measurement.
    if (own.empty()) {
        return -1;
    }
    std::unordered_map<std::uint64_t, int> sharers;
    for (pid_t other : session) {
        for (std::uint64_t frame : framesOf(other)) {
            if (own.count(frame) != 0) {
                // Frames come as a set, so a process that maps one twice still counts as one
                // sharer.
                ++sharers[frame];
            }
        }
    }
    double pages = 0;
    for (std::uint64_t frame : own) {
        const auto found = sharers.find(frame);
        // The 1 stands for the process itself: a frame that two session processes also map adds a
        // third of a page. The session list must therefore not contain pid, or it would be counted
        // twice.
        pages += 1.0 / (1 + (found != sharers.end() ? found->second : 0));
    }
    return long(pages * double(sysconf(_SC_PAGESIZE)) / 1024);
}

} // namespace

Memory memoryOf(pid_t pid, const std::vector<pid_t>& session) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Memory m;
    long privateClean = -1, privateDirty = -1;
    std::string line;
    while (std::getline(in, line)) {
        const auto field = [&line](const char* key, long& value) {
            // The key must open the line and includes its colon, so "Pss:" does not also match a
            // longer name such as "Pss_Anon:".
            if (line.rfind(key, 0) == 0) {
                value = std::stol(line.substr(std::char_traits<char>::length(key)));
            }
        };
        field("Pss:", m.pssKb);
        field("Private_Clean:", privateClean);
        field("Private_Dirty:", privateDirty);
    }
    if (privateClean >= 0 && privateDirty >= 0) {
        m.privateKb = privateClean + privateDirty;
    }
    m.sessionKb = sessionKbOf(pid, session);
    return m;
}

std::vector<pid_t> sessionProcesses() {
    std::vector<pid_t> pids;
    // A variable that is not set is skipped, and frames shared with that process are then not
    // divided by it.
    for (const char* name : {"VELMORA_XVFB_PID", "VELMORA_WM_PID", "VELMORA_SOUND_PID"}) {
        if (const char* value = std::getenv(name)) {
            pids.push_back(pid_t(std::atol(value)));
        }
    }
    return pids;
}

} // namespace bench
