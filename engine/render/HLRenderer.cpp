#include "enginecore/render/HLRenderer.h"

IHLRenderer::~IHLRenderer() = default;
