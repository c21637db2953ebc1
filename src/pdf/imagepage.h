#pragma once
// One raster becomes one page: an LZW-coded RGB image stream, a content
// stream that draws it scaled into the page box from the top-left corner with
// its proportions kept, its entry "lmN" in the shared resources, and the page
// dictionary.
#include <cstdint>

#include "pdf/imageparams.h"
#include "pdf/pdfdocument.h"
#include "pdf/raster.h"

namespace tessaly {

// Adds one page at the end of the document.  The raster is 24-bit BGR of at
// least 1 x 1 pixels; its rows are coded one by one through one row buffer.
void AddImagePage(TPDFBuildState& state, const TRasterBitmap& raster, const TImageParams& params);

// The size at which a w x h image is drawn in a W x H box: scaled by the
// smaller of W / w and H / h, each rounded to double; the products are formed
// in extended precision and truncated, 0 becoming 1.  With w or h 0 the
// outputs are left as they were.
void FitToPageBox(int32_t w, int32_t h, int32_t W, int32_t H, int32_t& drawnWidth,
                  int32_t& drawnHeight);

}  // namespace tessaly
