// A blurred page sharpened by its own blur before it is cut.
//
// Blur of a sigma as wide as a stroke (a 150 dpi scan out of focus by a
// pixel and a half, or a 250 dpi one by two and a half) fills the gaps of
// small type: an S's ends run into its spine and it reads as a $, an O's
// bottom thickens into a Q. No cut of the grey opens them again, since
// the gap's grey is as dark as a thin stroke's. The blur itself is measured
// at the page's edges, and undone from the grey by Van Cittert's
// iteration, which sharpens the page by what blurring it once more takes
// away.
#pragma once

#include <cstdint>

#include "tools/imageio/greymap.h"

// The page's blur as the sigma of a Gaussian, in pixels: the median over
// its edges (along rows and down columns, where the grey's slope peaks) of
// the sigma whose blurred step of the edge's rise has that slope. Edges
// rising less than a quarter of the way from `ink` to `paper` are noise
// and left out. A crisp page measures about 0.8 (a step is a pixel wide);
// 0 when the page has no edge.
double edge_blur(const Greymap& grey, int ink, int paper);

// Pages measuring less are read as they are: a crisp scan's edges, and
// the mild blur whose strokes every cut keeps apart.
constexpr double kLeastUndoneBlur = 1.25;

// The blur measured is short of the true one: thin strokes never reach the
// ink's grey and rise less steeply for it. Undone a little wider, the
// gaps of the measured pages open.
constexpr double kUndoneBlurWidening = 1.15;

// Van Cittert's steps: f <- f + (grey - blur(f)), held to 0-255. Four open
// the gaps of the heaviest blur measured; more only sharpen the noise.
constexpr int kDeblurSteps = 4;

// `grey` with a Gaussian blur of `sigma` undone into *out.
void deblur(const Greymap& grey, double sigma, Greymap* out);
