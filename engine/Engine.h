#pragma once

// The engine's public face: what the window, the command, the benchmarks and the fuzzer use.
// Everything else under engine/ is internal to it.

#include "engine/compose/FrameImage.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Result.h"
#include "engine/png/PngWriter.h"
#include "engine/split/BatchManifest.h"
#include "engine/split/BatchPlacement.h"
#include "engine/split/EncoderPool.h"
#include "engine/split/FrameNameTemplate.h"
#include "engine/split/FrameSelection.h"
#include "engine/split/FrameWriter.h"
#include "engine/split/FramesRecord.h"
#include "engine/split/OutputNamer.h"
#include "engine/split/SplitRun.h"
