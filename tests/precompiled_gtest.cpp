// The one file of the target that compiles GoogleTest's precompiled header,
// which the test programs reuse.
