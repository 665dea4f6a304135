// Linked into the test programs of the thread-checked build only.
//
// Qt starts a process by clone() with vfork semantics: the child shares the parent's memory
// and thread until it calls exec. The thread checker's own clone() runs its fork bookkeeping
// in that child, on the parent's thread state, and then aborts in the parent ("CHECK failed:
// !thr->slot"). The checker's clone is weak: this one goes straight to the C library's, as
// the checker did before it took over clone, so the tests can start the simulator, the broker
// and the database server. The child only prepares its descriptors and calls exec.
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction LibraryClone() {
  static const auto real = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
  return real;
}

}  // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
  va_list rest;
  va_start(rest, arg);
  auto* parentTid = va_arg(rest, pid_t*);
  auto* tls = va_arg(rest, void*);
  auto* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  return LibraryClone()(fn, stack, flags, arg, parentTid, tls, childTid);
}
