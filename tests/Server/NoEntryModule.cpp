// A shared library in the module folder that is no plug-in: registration skips it.
extern "C" __attribute__((visibility("default"))) int velmoraNotAPlugin()
{
  return 1;
}
