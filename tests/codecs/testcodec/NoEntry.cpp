// A shared library without the codec entry point.
extern "C" int testcodec_no_entry_marker()
{
    return 1;
}
