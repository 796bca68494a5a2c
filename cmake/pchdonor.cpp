// Empty: the target exists only to build the precompiled header its
// libraries share.
