#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
  // The children's pipes must not take the numbers 0, 1 or 2 when this runner was started with
  // one of its standard streams closed (CI gives it no standard input): the child's standard
  // streams are moved onto those numbers.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) return 2;
  }
  // A program that ends before it has read all of its input (after a zero, say) makes the test's
  // next write to the pipe fail; that must be a short write, not the end of the test runner.
  std::signal(SIGPIPE, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
