// The resources are linked in through the object libraries that
// qt_add_resources makes; this file gives the static library a body.
namespace jorv_resources_anchor { int anchor = 0; }
