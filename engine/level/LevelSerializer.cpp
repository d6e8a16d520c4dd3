// Object groups of a level saved as images and loaded back: the level opens
// and closes the files and keeps every group it loaded until it is released.
#include "enginecore/gamescript/GSSerializer.h"
#include "enginecore/level/Level.h"

#include "vfsys/fs/File.h"

void CLevel::GSSerializerSave(int32_t platform, const ksl::vector<CGSObject*>& objects, const char* path)
{
    CGSSerializer serializer(platform, this);
    fs::file file;
    if (path == nullptr || !file.open(path, EFSMode::WRITE, FFSOpenFlags::NONE))
        return;
    ksl::vector<uint8_t> header;
    ksl::vector<uint8_t> body;
    if (serializer.Serialize(objects, header, body)) {
        file.write(header.data(), header.size());
        file.write(body.data(), body.size());
    }
    file.close();
}

CGSSerializer* CLevel::GSSerializerLoad(const char* path, ksl::vector<CGSObject*>* created)
{
    fs::file file;
    if (path == nullptr || !file.open(path, EFSMode::READ, FFSOpenFlags::NONE))
        return nullptr;
    CGSSerializer* serializer = new CGSSerializer(0, this);
    serializer->Load(file, created);
    file.close();
    // Kept also when the load failed: it then holds no objects.
    m_Serializers.push_back(serializer);
    return serializer;
}

void CLevel::GSSerializerReleaseObjects(CGSSerializer* serializer)
{
    if (serializer == nullptr || m_Serializers.empty())
        return;
    const uint32_t at = m_Serializers.find(serializer);
    if (at == ksl::vector<CGSSerializer*>::npos)
        return;
    m_Serializers.erase(m_Serializers.begin() + at);
    serializer->ReleaseObjects();
    delete serializer;
}
