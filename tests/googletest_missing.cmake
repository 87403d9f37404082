# The test that stands in for the unit and whole-program tests when GoogleTest was not found:
# it fails, so that a test run without them cannot pass.
message(FATAL_ERROR "GoogleTest was not found when this build was configured, so the unit and "
                    "whole-program tests were not built. Install it (Debian and Ubuntu: "
                    "libgtest-dev, or run .ci/build-and-test.sh) and configure the build again.")
