// WAVE reading (PCM and Microsoft ADPCM), file names, the sample and module
// handles, and the sound cache. The program's sound system is opened without
// a device; resources come from a table the tests register.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resourcetable.h"
#include "platform/windows.h"
#include "sound/Module.h"
#include "sound/Sample.h"
#include "sound/SoundCache.h"
#include "sound/SoundSystem.h"
#include "tests/sound/SoundFixtures.h"

namespace
{
// Gives an empty vector when the file cannot be opened, because the stream iterator then equals
// the end at once. Callers that need the file must check for that.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the path held before, so a test can write one scratch path twice. The stream
// closes on return, which puts all bytes into the file before the caller loads it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

std::vector<uint8_t> Bytes(size_t count, uint8_t value)
{
    return std::vector<uint8_t>(count, value);
}

const std::string kData = SOUND_TEST_DATA;

// The data chunk of a WAVE file.
std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& wave)
{
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE". The condition asks for a whole
    // 8-byte chunk header, so reading the tag and the size stays inside the vector.
    for (size_t i = 12; i + 8 <= wave.size();)
    {
        // The size is little-endian. The top byte is widened to unsigned first, since shifting an
        // int by 24 could reach its sign bit.
        uint32_t size = wave[i + 4] | (wave[i + 5] << 8) | (wave[i + 6] << 16) | ((uint32_t)wave[i + 7] << 24);
        if (std::memcmp(&wave[i], "data", 4) == 0)
            return std::vector<uint8_t>(wave.begin() + (long)i + 8, wave.begin() + (long)(i + 8 + size));
        i += 8 + size;
    }
    return {};
}

// GetLength counts samples, not bytes, so twice as many bytes are copied. This is only right for
// 16-bit data; callers use it on decoded ADPCM.
std::vector<int16_t> Samples(const CSampleData& data)
{
    std::vector<int16_t> out(data.GetLength());
    std::memcpy(out.data(), data.GetData(), out.size() * 2);
    return out;
}

// The reference is bare 16-bit samples without a header, taken in the byte order of the machine. A
// missing file gives an empty result, which then fails the comparison with real samples.
std::vector<int16_t> Reference(const std::string& name)
{
    std::vector<uint8_t> raw = ReadFile(kData + "/" + name + ".s16");
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
}
} // namespace

TEST(WaveReader, ChunkLayoutsAndFormats)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> image;
        // When this is false, the two fields below are not looked at; the loop only checks that no
        // data pointer is left.
        bool loads;
        bool is8Bit;
        // Counted in samples: 7 bytes of 16-bit data make 3, and the odd byte is dropped.
        DWORD length;
    };
    // Two cases look alike but end differently. A data chunk that claims 5000 bytes and has 10
    // loads with those 10, while another chunk that claims too much makes the load fail, as the
    // data behind it cannot be found. The claimed size there, 0xFFFFFFF0, lies just under 2^32, so
    // adding it to an offset in 32 bits could wrap round to a small position and make the chunk
    // seem to fit.
    const Case cases[] = {
        {"8-bit", WaveImage().Format(1, 1, 22050, 8).Chunk("data", Bytes(5, 0x90)).Build(), true, true, 5},
        {"16-bit, odd size", WaveImage().Format(1, 1, 8000, 16).Chunk("data", Bytes(7, 1)).Build(), true, false, 3},
        {"LIST before data",
         WaveImage().Format(1, 1, 11025, 8).Chunk("LIST", Bytes(13, 0)).Chunk("data", Bytes(4, 1)).Build(), true,
         true, 4},
        {"JUNK before data",
         WaveImage().Format(1, 1, 11025, 16).Chunk("JUNK", Bytes(28, 0)).Chunk("data", Bytes(8, 1)).Build(), true,
         false, 4},
        {"18-byte format chunk", WaveImage().Format(1, 1, 11025, 8, 2).Chunk("data", Bytes(6, 1)).Build(), true,
         true, 6},
        {"data size beyond the end keeps what is there",
         WaveImage().Format(1, 1, 11025, 8).Chunk("data", Bytes(10, 1), 5000).Build(), true, true, 10},
        {"empty data in a resource", WaveImage().Format(1, 1, 11025, 8).Chunk("data", {}).Build(), true, true, 0},
        {"stereo", WaveImage().Format(1, 2, 11025, 16).Chunk("data", Bytes(8, 1)).Build(), false, false, 0},
        {"24-bit", WaveImage().Format(1, 1, 11025, 24).Chunk("data", Bytes(9, 1)).Build(), false, false, 0},
        {"rate 0", WaveImage().Format(1, 1, 0, 8).Chunk("data", Bytes(9, 1)).Build(), false, false, 0},
        {"no format chunk first", WaveImage().Chunk("JUNK", Bytes(4, 0)).Format(1, 1, 11025, 8).Build(), false,
         false, 0},
        {"short format chunk", WaveImage().Chunk("fmt ", Bytes(12, 1)).Chunk("data", Bytes(4, 1)).Build(), false,
         false, 0},
        {"no data chunk", WaveImage().Format(1, 1, 11025, 8).Chunk("LIST", Bytes(6, 0)).Build(), false, false, 0},
        {"chunk size past the end",
         WaveImage().Format(1, 1, 11025, 8).Chunk("LIST", Bytes(6, 0), 0xFFFFFFF0u).Chunk("data", Bytes(4, 1)).Build(),
         false, false, 0},
        {"header only", std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
         false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each case, so a refused image cannot show the data of the case before
        // it.
        CSampleData data;
        ASSERT_EQ(data.LoadFromMemory(c.image.data(), (DWORD)c.image.size()), c.loads);
        if (!c.loads)
        {
            EXPECT_EQ(data.GetData(), nullptr);
            continue;
        }
        EXPECT_EQ(data.Is8Bit(), c.is8Bit);
        EXPECT_EQ(data.GetLength(), c.length);
        // PCM stays where it lies in the image.
        EXPECT_FALSE(data.OwnsData());
        // The pointer has to lie within the image itself, which means that the image must outlive
        // the sample data that was loaded from it.
        EXPECT_GE(data.GetData(), c.image.data());
        EXPECT_LE(data.GetData() + data.GetLength(), c.image.data() + c.image.size());
    }
}

TEST(WaveReader, FilesAreCopiedAndAnEmptyDataChunkFails)
{
    std::vector<uint8_t> values = {1, 2, 3, 4, 250, 251};
    // The 3-byte chunk puts an odd size in front of the data, so the file path is also tested on
    // finding the chunk after it.
    std::vector<uint8_t> image = WaveImage().Format(1, 1, 11025, 8).Chunk("JUNK", Bytes(3, 0)).Chunk("data", values).Build();
    std::string path = ScratchPath("eight.wav");
    WriteFile(path, image);
    CSampleData data;
    ASSERT_TRUE(data.LoadFromFile(Wide(path).c_str()));
    // Unlike the in-memory case, nobody else keeps the bytes of a file, so the object has to hold
    // its own copy.
    EXPECT_TRUE(data.OwnsData());
    EXPECT_EQ(data.GetRate(), 11025u);
    ASSERT_EQ(data.GetLength(), values.size());
    EXPECT_EQ(std::vector<uint8_t>(data.GetData(), data.GetData() + values.size()), values);

    WriteFile(path, WaveImage().Format(1, 1, 11025, 8).Chunk("data", {}).Build());
    // The same empty chunk that loads from memory with length 0 is refused when it comes from a
    // file.
    EXPECT_FALSE(data.LoadFromFile(Wide(path).c_str()));
    EXPECT_FALSE(data.LoadFromFile(Wide(ScratchPath("missing.wav")).c_str()));
    // The object held six samples before these two loads. A failed load therefore drops the
    // earlier data instead of keeping it.
    EXPECT_EQ(data.GetData(), nullptr);
}

TEST(WaveReader, AdpcmMatchesAnIndependentDecoder)
{
    for (const char* name : {"adpcm-sine-11025", "adpcm-noise-22050", "adpcm-loud-11025"})
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> image = ReadFile(kData + "/" + name + ".wav");
        // Without this check a missing test file would show up as a load failure of the reader.
        ASSERT_FALSE(image.empty());
        std::vector<int16_t> reference = Reference(name);
        CSampleData resource;
        ASSERT_TRUE(resource.LoadFromMemory(image.data(), (DWORD)image.size()));
        // Decoding makes new 16-bit samples, so even an image in memory ends in a buffer of the
        // object's own, in contrast to PCM.
        EXPECT_TRUE(resource.OwnsData());
        EXPECT_FALSE(resource.Is8Bit());
        // The samples must be equal one by one, with no tolerance, so any change in rounding or
        // clamping in the decoder shows here.
        EXPECT_EQ(Samples(resource), reference);

        CSampleData file;
        ASSERT_TRUE(file.LoadFromFile(Wide(kData + "/" + name + ".wav").c_str()));
        EXPECT_EQ(Samples(file), reference);
    }
}

TEST(WaveReader, AdpcmFormatsAndPartialBlocks)
{
    std::vector<uint8_t> sine = ReadFile(kData + "/adpcm-sine-11025.wav");
    std::vector<uint8_t> blocks = DataChunk(sine); // 3 blocks of 256 bytes, 500 samples each
    ASSERT_EQ(blocks.size(), 768u);
    std::vector<int16_t> reference = Reference("adpcm-sine-11025");

    // 2.5 blocks decode 2.
    std::vector<uint8_t> partial(blocks.begin(), blocks.begin() + 640);
    // 640 bytes are two blocks of 256 and half a block of 128. The half is left out, which gives 2
    // * 500 = 1000 samples.
    std::vector<uint8_t> image = WaveImage().AdpcmFormat(11025, 256, 500).Chunk("data", partial).Build();
    CSampleData data;
    ASSERT_TRUE(data.LoadFromMemory(image.data(), (DWORD)image.size()));
    EXPECT_EQ(Samples(data), std::vector<int16_t>(reference.begin(), reference.begin() + 1000));

    struct Refused
    {
        const char* name;
        std::vector<uint8_t> image;
    };
    std::vector<uint8_t> badPredictor = blocks;
    // Byte 256 opens the second block, and a mono block starts with its predictor index. The first
    // block stays good, so the reader must check every block and not just the first. Index 7 is
    // one past the last of the seven standard coefficient pairs, 0 to 6.
    badPredictor[256] = 7;
    // A mono block has a 7-byte header that carries 2 samples, and each further byte holds two
    // 4-bit codes. 256 bytes thus give 2 + 249 * 2 = 500 samples. 501 would need an odd number of
    // codes, and a block of 200 bytes has room for only 2 + 193 * 2 = 388.
    const Refused refused[] = {
        {"six coefficients", WaveImage().AdpcmFormat(11025, 256, 500, 6).Chunk("data", blocks).Build()},
        {"odd codes per block", WaveImage().AdpcmFormat(11025, 256, 501).Chunk("data", blocks).Build()},
        {"codes beyond the block", WaveImage().AdpcmFormat(11025, 200, 500).Chunk("data", blocks).Build()},
        {"less than a block", WaveImage().AdpcmFormat(11025, 256, 500).Chunk("data", Bytes(100, 0)).Build()},
        {"predictor index 7", WaveImage().AdpcmFormat(11025, 256, 500).Chunk("data", badPredictor).Build()},
        {"4-bit that is not ADPCM", WaveImage().Format(17, 1, 11025, 4, 40, 256).Chunk("data", blocks).Build()},
        {"ADPCM format without its tables", WaveImage().Format(2, 1, 11025, 4, 4, 256).Chunk("data", blocks).Build()},
    };
    // The object still holds the 1000 samples decoded above, so each refusal is also a load over
    // earlier data.
    for (const Refused& r : refused)
        EXPECT_FALSE(data.LoadFromMemory(r.image.data(), (DWORD)r.image.size())) << r.name;
}

TEST(ProgramPath, AbsoluteNamesStayAndOthersFollowTheProgramFolder)
{
    WCHAR path[MAX_PROGRAM_PATH];
    // The result is the length without the terminator: "/tmp/x.wav" has 10 characters.
    EXPECT_EQ(GetProgramPath(u"/tmp/x.wav", path), 10);
    EXPECT_EQ(std::u16string(path), u"/tmp/x.wav");

    char self[512] = {};
    // readlink writes no terminator. The zeroed buffer and the one byte held back make sure that
    // the text ends.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    std::string folder(self);
    // Keeps the slash, so the relative name can be appended directly.
    folder.resize(folder.rfind('/') + 1);
    int length = GetProgramPath(u"music/a.mod", path);
    EXPECT_EQ(std::u16string(path, (size_t)length), Wide(folder + "music/a.mod"));

    // As many characters as the buffer has places leaves no room for the terminator. The result is
    // 0 both for a relative name and, once the first letter is a slash, for an absolute one.
    std::u16string longName(MAX_PROGRAM_PATH, u'a');
    EXPECT_EQ(GetProgramPath(longName.c_str(), path), 0);
    longName[0] = u'/';
    EXPECT_EQ(GetProgramPath(longName.c_str(), path), 0);
}

// Opens the sound system without a device and registers one WAVE under id 300 and one module under
// id 301. The cache and the sound system are shared by the whole process, so each test has to
// leave them empty and closed.
class SoundCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(GetSoundSystem()->OpenWithoutDevice(11025, 16, 0, 3, 8));
        // 4000 bytes are 2000 samples, at the same rate the system is opened with, so the sound
        // lasts 2000 mixed frames. The handle test counts on this number.
        wave = WaveImage().Format(1, 1, 11025, 16).Chunk("data", Bytes(4000, 0x10)).Build();
        ModuleImage m;
        m.SetSample(1, std::vector<int8_t>(64, 50), 64, 0, 32);
        m.SetCell(0, 0, 0, 428, 1, 0, 0);
        module = m.Build();
        Register(true);
    }
    void TearDown() override
    {
        // The sounds go first, while the system is open and the resource bytes still exist:
        // releasing stops voices, and a PCM sample points straight into the wave member.
        ReleaseAllSounds();
        PlatformRegisterResources(nullptr);
        GetSoundSystem()->Close();
    }

    // With false, the same table is registered with a count of 0. Lookups then find nothing, but
    // the bytes stay in place, so samples already cached remain valid.
    void Register(bool withSounds)
    {
        resources[0] = {"WAVE", 300, wave.data(), (DWORD)wave.size()};
        resources[1] = {"PTMOD", 301, module.data(), (DWORD)module.size()};
        table = {resources, withSounds ? 2u : 0u, nullptr, 0};
        PlatformRegisterResources(&table);
    }

    // Mixes and throws the output away; tests call it to move the voices forward. A frame is one
    // 16-bit sample, hence two bytes each.
    static void Mix(int frames)
    {
        std::vector<int16_t> out((size_t)frames);
        GetSoundSystem()->MixBuffer(out.data(), (DWORD)frames * 2);
    }

    // These own the bytes that the resource entries and cached samples point to, so they must not
    // be changed or resized while registered.
    std::vector<uint8_t> wave, module;
    PLATFORM_RESOURCE resources[2];
    PLATFORM_RESOURCE_TABLE table;
};

TEST_F(SoundCacheTest, LoadsOnceKeepsOneKindPerIdAndReleases)
{
    CSample* sample = GetSample(300);
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->GetData()->OwnsData()); // PCM stays in the resource
    CModule* music = GetModule(301);
    ASSERT_NE(music, nullptr);

    // Later requests are answered from the cache, not from the resources.
    Register(false);
    EXPECT_EQ(GetSample(300), sample);
    EXPECT_EQ(GetModule(301), music);
    // An id holds one kind of sound.
    EXPECT_EQ(GetModule(300), nullptr);
    EXPECT_EQ(GetSample(301), nullptr);
    // Unknown ids change nothing; a failed load caches nothing.
    ReleaseSound(999);
    EXPECT_EQ(GetSample(302), nullptr);
    // The failed request for 302 and the release of the unknown id 999 left the cached sample
    // alone.
    EXPECT_EQ(GetSample(300), sample);

    ReleaseSound(300);
    EXPECT_EQ(GetSample(300), nullptr); // gone, and the resource cannot load it again
    Register(true);
    // The failed request above was not remembered, so registering the resources again is enough to
    // load the sample as new.
    EXPECT_NE(GetSample(300), nullptr);
    EXPECT_EQ(GetModule(301), music);
}

TEST_F(SoundCacheTest, FilesLoadUnderTheirId)
{
    std::string path = ScratchPath("cached.wav");
    WriteFile(path, wave);
    std::string modulePath = ScratchPath("cached.mod");
    WriteFile(modulePath, module);
    CSample* sample = GetSampleFromFile(Wide(path).c_str(), 400);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->GetData()->OwnsData());
    // The cache is asked by id before the path is used: a file that does not exist still yields
    // the sample held under 400.
    EXPECT_EQ(GetSampleFromFile(u"/nowhere.wav", 400), sample);
    CModule* music = GetModuleFromFile(Wide(modulePath).c_str(), 401);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->GetData()->OwnsBytes());
    EXPECT_EQ(GetModuleFromFile(Wide(ScratchPath("missing.mod")).c_str(), 402), nullptr);
}

TEST_F(SoundCacheTest, SampleHandlesFollowTheirLatestVoice)
{
    CSample* sample = GetSample(300);
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->IsPlaying());
    // Each Play takes a voice of its own and the handle moves to the newest, so the earlier sound
    // goes on without a handle.
    sample->Play(false);
    int first = sample->GetHandle();
    sample->Play(false);
    int second = sample->GetHandle();
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    ASSERT_NE(first, second);
    EXPECT_TRUE(sample->IsPlaying());

    // Stop reaches only the latest voice.
    sample->Stop();
    EXPECT_FALSE(GetSoundSystem()->GetVoice(second)->IsPlaying());
    EXPECT_TRUE(GetSoundSystem()->GetVoice(first)->IsPlaying());
    // The first voice still sounds, yet the sample reports that it is not playing, because it only
    // speaks for its latest voice.
    EXPECT_EQ(sample->GetHandle(), -1);
    EXPECT_FALSE(sample->IsPlaying());

    // A sample that ends by itself clears its handle.
    sample->Play(false);
    EXPECT_TRUE(sample->IsPlaying());
    // One frame more than the 2000 samples. Nothing was mixed before, so the first voice is also
    // still at its start and ends in the same call.
    Mix(2001);
    EXPECT_EQ(sample->GetHandle(), -1);
    EXPECT_FALSE(GetSoundSystem()->GetVoice(first)->IsPlaying());

    // Releasing a sample stops every voice that plays it, and stopping all
    // voices later calls nothing of it.
    sample->Play(true);
    // Both voices loop, so neither can end by itself and only the release can stop them.
    sample->Play(true);
    int a = sample->GetHandle();
    ReleaseSound(300);
    EXPECT_FALSE(GetSoundSystem()->GetVoice(a)->IsPlaying());
    for (int i = 0; i < GetSoundSystem()->GetSampleVoiceCount(); ++i)
        EXPECT_FALSE(GetSoundSystem()->GetSampleVoice(i)->IsPlaying());
    // The sample object is gone by now. Stopping and mixing once more would reach it if a voice
    // still referred to it.
    GetSoundSystem()->StopAllSamples();
    Mix(10);

    sample = GetSample(300);
    ASSERT_NE(sample, nullptr);
    sample->SetVolume(100);
    // Volumes are limited to 0 to 64: 100 becomes 64 and -5 becomes 0.
    EXPECT_EQ(sample->GetVolume(), 64);
    sample->SetVolume(-5);
    EXPECT_EQ(sample->GetVolume(), 0);
    // A sample without data accepts the calls: Play starts nothing and the volume reads 0.
    CSample empty;
    empty.Play(false);
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_EQ(empty.GetVolume(), 0);
}

TEST_F(SoundCacheTest, ModuleHandles)
{
    CModule* music = GetModule(301);
    ASSERT_NE(music, nullptr);
    music->SetVolume(40);
    EXPECT_EQ(music->GetVolume(), 40);
    music->Play(true);
    EXPECT_EQ(music->GetHandle(), 0);
    EXPECT_TRUE(music->IsPlaying());
    // The volume set before Play is handed to the voice when it starts.
    EXPECT_EQ(GetSoundSystem()->GetVoice(0)->GetVolume(), 40u);
    // The loop flag given to Play ends up in the module data.
    EXPECT_TRUE(music->GetData()->GetLoop());
    Mix(3000);
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());

    // Releasing every sound stops the music that plays from it.
    music->Play(false);
    // A second Play without a Stop puts the module on two voices, and the release below has to
    // stop both, not just the latest.
    music->Play(false);
    ReleaseAllSounds();
    EXPECT_FALSE(GetSoundSystem()->GetVoice(0)->IsPlaying());
    EXPECT_FALSE(GetSoundSystem()->GetVoice(1)->IsPlaying());
    Mix(10);

    CModule empty;
    empty.Play(true);
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_EQ(empty.GetVolume(), 0);
}
