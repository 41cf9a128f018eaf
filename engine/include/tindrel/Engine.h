#pragma once

// The engine's public face: what the window, the command and the Python module use. Everything
// else under engine/ is internal to the engine (and its tests, benchmarks and fuzzer).

#include "tindrel/BatchManifest.h"
#include "tindrel/BatchPlacement.h"
#include "tindrel/BatchPlan.h"
#include "tindrel/DeferredFrameCheck.h"
#include "tindrel/DuplicateFrames.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "tindrel/FrameNameTemplate.h"
#include "tindrel/FrameRecordFile.h"
#include "tindrel/FrameSelection.h"
#include "tindrel/FrameWriter.h"
#include "tindrel/ImageFile.h"
#include "tindrel/OutputFolder.h"
#include "tindrel/OutputNamer.h"
#include "tindrel/PlayedDelay.h"
#include "tindrel/RecordLine.h"
#include "tindrel/Result.h"
#include "tindrel/SplitRun.h"
#include "tindrel/SpriteSheet.h"
