#include "FreshTemporaryFolder.h"
#include "presets/PresetLocations.h"

#include <gtest/gtest.h>

namespace
{
// Every processor in this test program keeps its presets and favourites in a fresh temporary
// folder, so no test reads or writes the user's own.
class IsolatedDataFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = freshTemporaryFolder ("zindo-data");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        redirectStandardDataFolder (folder);
    }

    void TearDown() override
    {
        redirectStandardDataFolder ({});
        folder.deleteRecursively();
    }

private:
    juce::File folder;
};

const auto* const isolatedDataFolder = ::testing::AddGlobalTestEnvironment (new IsolatedDataFolder);
} // namespace
