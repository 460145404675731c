// The owner of the tests' precompiled header (tests/CMakeLists.txt): a test
// program with no tests, compiled so that the header is made once per tree.
