// The software card's span loops again, eight pixels at a time with the
// AVX2 instructions of x86-64 processors that have them. They give the same
// pixels as the portable loops in SpanShader and SpanWriter, bit for bit
// (the tests draw every case both ways), and are chosen only when the
// processor reports AVX2.
//
// Their buffers are read and written in whole groups of eight: a run's
// colour and alive arrays, the frame-buffer row and the depth row must have
// room for 8 entries past the run's end (the card pads its buffers); the
// entries past the end are written back unchanged.
#pragma once

#include "host/accel/SpanShader.h"
#include "host/accel/SpanWriter.h"

namespace host::accel {

// True when this processor runs the AVX2 loops.
bool avx2Available();

// Null when there is no AVX2 loop for the combination (fog), or no AVX2 build.
ShadeFunction selectShaderAvx2(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey, bool fog);
WriteFunction selectWriterAvx2(DepthFunction function, bool depthWrites, bool colourWrites, bool blending, bool keyed);

}  // namespace host::accel
