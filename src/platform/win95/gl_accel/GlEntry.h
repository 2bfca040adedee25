// The plug-in's three exports, bound by name by the program (GL::loadDLL);
// nothing else of the library is visible outside it.
//
// Loading and unloading the library print "dll first load" and "dll last
// unload" (with the attach and detach lines) straight to the debugger
// output, standard error: they come before InitGl and after the program
// has let go of the plug-in, when no reporter is there to take them.
#pragma once

#include "engine/graphics/GL.h"

#define GL_EXPORT extern "C" __attribute__((visibility("default")))

// Keeps the service block (and hands its allocate and free to the block
// pools); called once right after loading, before anything else.
GL_EXPORT void InitGl(const GLServices* services);
// A new GL_accel, or null when there is no memory for it.
GL_EXPORT GL* CreateGl();
// Destroys the GL through its virtual destructor; null is ignored.
GL_EXPORT void DestroyGl(GL* gl);
