// The DOS error numbers: the host's errors mapped to them, and the words that explain each.
#include <cerrno>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace platform::dos {
namespace internal {

// Callers pass errno straight after a failed host call, and `notFound` decides only what ENOENT
// becomes: DeleteFile passes kFileNotFound, FlushFolder kPathNotFound, DiskSpace kDiskNotReady.
int ErrnoToDos(int err, int notFound) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return notFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    // LinkFile answers EPERM itself as kAccessDenied, so a refused link does not come out as
    // write-protected here.
    case EPERM:
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    // A write past the process's file size limit ends here once CatchFileSizeLimit has its handler
    // in place.
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDiskMediaError;
    case ENAMETOOLONG:
    // Flush and FlushFolder filter out EINVAL from fsync before calling, or it would be reported
    // as a bad file name.
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EEXIST:
      return kFileExists;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EBADF:
      return kBadFileNumber;
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ELOOP:
    // ResolvePair compares drive letters only, so a rename within one drive can still cross host
    // file systems and fail here.
    case EXDEV:
      return kAccessDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDiskNotReady;
    // An unlisted errno still gives an error, so a failed call is not taken for success.
    default:
      return kDeviceError;
  }
}

}  // namespace internal

// Takes the DOS numbers the layer returns, not errno values.
std::string ErrorText(int error) {
  switch (error) {
    case kOutOfMemory:
      return "out of memory";
    case kRecordTooLong:
      return "record too long";
    case kBadFileNumber:
      return "bad file number";
    case kFileNotFound:
      return "file not found";
    case kBadFileMode:
      return "bad file mode";
    case kFileAlreadyOpen:
      return "file already open";
    case kDeviceError:
      return "device I/O error";
    case kFileExists:
      return "file already exists";
    case kDiskFull:
      return "disk full";
    case kInputPastEnd:
      return "file ended early";
    case kBadRecordNumber:
      return "bad record number";
    case kBadFileName:
      return "bad file name";
    case kTooManyFiles:
      return "too many files";
    case kNoSuchDrive:
      return "no such drive";
    case kWriteProtected:
      return "write-protected";
    case kDiskNotReady:
      return "disk not ready";
    case kDiskMediaError:
      return "disk-media error";
    case kOtherDrive:
      return "not the same drive";
    case kAccessDenied:
      return "access denied";
    case kPathNotFound:
      return "path not found";
    // Success has no words of its own: 0 gives "DOS error 0".
    default:
      return "DOS error " + std::to_string(error);
  }
}

}  // namespace platform::dos
