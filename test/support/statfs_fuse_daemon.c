/* A FUSE file system of one empty directory that answers statfs, for tests
 * of mounts whose daemon stops answering: the test lets it answer, then
 * stops it with SIGSTOP, and every later request of the mount waits.
 *
 *   statfs-fuse-daemon MOUNT_POINT TYPE SOURCE
 *
 * Opens /dev/fuse and mounts it with mount(2) itself (TYPE "fuse" or
 * "fuse.SUBTYPE"), so no mount helper of the machine takes part; prints
 * "ready" once the kernel's FUSE_INIT is answered, then serves until
 * killed. The file system is 10 GiB of 4096-byte blocks, 4 GiB available.
 * Written from the kernel's <linux/fuse.h>. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 4096 };

static int device = -1;

/* One reply: the header and the body in one write, as the kernel wants. */
static void reply(uint64_t unique, int error, const void *body, size_t size) {
  char buf[sizeof(struct fuse_out_header) + 256];
  struct fuse_out_header out;
  if (size > sizeof buf - sizeof out) size = 0;
  out.len = (uint32_t)(sizeof out + (error == 0 ? size : 0));
  out.error = -error;
  out.unique = unique;
  memcpy(buf, &out, sizeof out);
  if (error == 0 && size != 0) memcpy(buf + sizeof out, body, size);
  /* A request interrupted meanwhile is gone: its reply fails with ENOENT. */
  if (write(device, buf, out.len) < 0 && errno != ENOENT) perror("write /dev/fuse");
}

static void root_attr(struct fuse_attr *attr) {
  memset(attr, 0, sizeof *attr);
  attr->ino = FUSE_ROOT_ID;
  attr->mode = S_IFDIR | 0755;
  attr->nlink = 2;
  attr->blksize = kBlock;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s MOUNT_POINT TYPE SOURCE\n", argv[0]);
    return 2;
  }
  device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) {
    perror("open /dev/fuse");
    return 1;
  }
  char options[128];
  snprintf(options, sizeof options, "fd=%d,rootmode=40000,user_id=0,group_id=0", device);
  if (mount(argv[3], argv[1], argv[2], MS_NOSUID | MS_NODEV, options) != 0) {
    perror("mount");
    return 1;
  }
  /* The kernel refuses a read buffer smaller than this. */
  static char request[FUSE_MIN_READ_BUFFER + 65536];
  for (;;) {
    ssize_t got = read(device, request, sizeof request);
    if (got < 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      if (errno == ENODEV) return 0; /* unmounted */
      perror("read /dev/fuse");
      return 1;
    }
    if ((size_t)got < sizeof(struct fuse_in_header)) continue;
    struct fuse_in_header in;
    memcpy(&in, request, sizeof in);
    switch (in.opcode) {
      case FUSE_INIT: {
        struct fuse_init_out init;
        memset(&init, 0, sizeof init);
        init.major = FUSE_KERNEL_VERSION;
        init.minor = FUSE_KERNEL_MINOR_VERSION;
        init.max_write = 65536;
        init.max_background = 16;
        init.congestion_threshold = 12;
        init.time_gran = 1;
        reply(in.unique, 0, &init, sizeof init);
        printf("ready\n");
        fflush(stdout);
        break;
      }
      case FUSE_STATFS: {
        struct fuse_statfs_out out;
        memset(&out, 0, sizeof out);
        out.st.bsize = kBlock;
        out.st.frsize = kBlock;
        out.st.blocks = (10ULL << 30) / kBlock;
        out.st.bfree = (5ULL << 30) / kBlock;
        out.st.bavail = (4ULL << 30) / kBlock;
        out.st.files = 1000;
        out.st.ffree = 999;
        out.st.namelen = 255;
        reply(in.unique, 0, &out, sizeof out);
        break;
      }
      case FUSE_GETATTR: {
        struct fuse_attr_out out;
        memset(&out, 0, sizeof out);
        root_attr(&out.attr);
        reply(in.unique, in.nodeid == FUSE_ROOT_ID ? 0 : ENOENT, &out, sizeof out);
        break;
      }
      /* Requests that take no reply. */
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
      case FUSE_INTERRUPT:
        break;
      default:
        reply(in.unique, ENOSYS, NULL, 0);
        break;
    }
  }
}
