// CSoundResource: what the sound cache holds, a sample or a module.
#pragma once

class CSoundResource
{
  public:
    CSoundResource() = default;
    virtual ~CSoundResource() = default;
    CSoundResource(const CSoundResource&) = delete;
    CSoundResource& operator=(const CSoundResource&) = delete;
};
