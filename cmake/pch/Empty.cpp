// The holder of a shared precompiled header needs one source of its own.
