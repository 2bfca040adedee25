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
// The batch loops: null as above.
BatchShadeFunction selectBatchShaderAvx2(Combine combine, TextureFormat format, TextureFilter filter, bool chromaKey,
                                         bool fog);
WriteFunction selectWriterAvx2(DepthFunction function, bool depthWrites, bool colourWrites, bool blending, bool keyed);

// Lays out count pixels of a run in the batch from pixel offset on (the
// batch has room for whole groups past offset + count) and gives the run's
// 1/w at its first pixel. The run's values come from a triangle's planes
// (attributes 1/w, red, green, blue, alpha, s/w and t/w, in that order,
// s and t in 1/256 texels): at the centre (x, y) of a pixel relative to the
// planes' origin, start + dx * x + dy * y, worked out exactly as the card's
// portable path does.
float addToBatch(ShadeBatch& batch, int32_t offset, const double* start, const double* dx, const double* dy,
                 double centreX, double centreY, int32_t count);

}  // namespace host::accel
