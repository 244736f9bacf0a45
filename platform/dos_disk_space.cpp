// Free disk space as interrupt 21h function 36h answers it, and the answers tests put in its place.
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos {

using namespace internal;

namespace {

struct SpaceOverride {
  bool registers = false;  // answer `figures` as they are
  DiskFree figures;
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
};

std::array<std::optional<SpaceOverride>, 26>& SpaceOverrides() {
  static std::array<std::optional<SpaceOverride>, 26> overrides;
  return overrides;
}

}  // namespace

DiskFree DiskFreeFromBytes(uint64_t freeBytes, uint64_t totalBytes) {
  // The smallest cluster that keeps the free count within 16 bits: the figure DOS reports is
  // then within one cluster of the host's (a cluster is at most 1/65535 of the free space).
  DiskFree d;
  uint64_t bytesPerSector = 512;
  uint64_t sectors = (freeBytes + 65535 * bytesPerSector - 1) / (65535 * bytesPerSector);
  while (sectors > 65535 && bytesPerSector < 32768) {
    bytesPerSector *= 2;
    sectors = (freeBytes + 65535 * bytesPerSector - 1) / (65535 * bytesPerSector);
  }
  sectors = std::clamp<uint64_t>(sectors, 1, 65535);
  uint64_t cluster = sectors * bytesPerSector;
  d.bytesPerSector = static_cast<uint16_t>(bytesPerSector);
  d.sectorsPerCluster = static_cast<uint16_t>(sectors);
  d.freeClusters = static_cast<uint16_t>(std::min<uint64_t>(freeBytes / cluster, 65535));
  d.totalClusters = static_cast<uint16_t>(std::min<uint64_t>(totalBytes / cluster, 65535));
  return d;
}

int DiskSpace(char letter, DiskFree& free) {
  return Guarded([&] {
    if (letter == 0) letter = CurrentDrive();
    letter = Upper(letter);
    if (!DriveExists(letter)) return kNoSuchDrive;
    if (const auto& o = SpaceOverrides()[static_cast<size_t>(letter - 'A')]; o) {
      free = o->registers ? o->figures : DiskFreeFromBytes(o->freeBytes, o->totalBytes);
      return 0;
    }
    std::string root;
    if (int e = DriveRoot(letter, root); e != 0) return e;
    struct statvfs vfs {};
    if (host::Retry(host::Table().statvfs, root.c_str(), &vfs) != 0)
      return ErrnoToDos(errno, kDiskNotReady);
    uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    free = DiskFreeFromBytes(static_cast<uint64_t>(vfs.f_bavail) * unit,
                             static_cast<uint64_t>(vfs.f_blocks) * unit);
    return 0;
  });
}

void SetHostSpace(char letter, uint64_t freeBytes, uint64_t totalBytes) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  SpaceOverride o;
  o.freeBytes = freeBytes;
  o.totalBytes = totalBytes;
  SpaceOverrides()[static_cast<size_t>(letter - 'A')] = o;
}

void SetDiskFreeRegisters(char letter, const DiskFree& registers) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  SpaceOverride o;
  o.registers = true;
  o.figures = registers;
  SpaceOverrides()[static_cast<size_t>(letter - 'A')] = o;
}

void ClearDiskSpaceOverrides() {
  for (auto& o : SpaceOverrides()) o.reset();
}

}  // namespace platform::dos
