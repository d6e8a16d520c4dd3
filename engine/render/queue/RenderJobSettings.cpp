// The render-job settings of "game.ini".
#include "enginecore/gameini/GameIniParser.h"
#include "enginecore/render/queue/BatchedRenderQueue.h"

void CBatchedRenderQueue::ReadSettings(const CGameIniParser& ini)
{
    int32_t value = 0;
    if (CGameIniParser::GetInt(ini.GetEntries(), "RenderJobs", value))
        SetRenderJobs(value != 0);
    if (CGameIniParser::GetInt(ini.GetEntries(), "RenderJobMinItems", value) && value > 0)
        SetMinItemsPerJob(uint32_t(value));
}
