// A mouse note on its way to the piano instrument.
#include "app/Sources/Render/PianoScreen/PlayNoteSynchronisationItem.h"

#include "app/Sources/Audio/Clavina.h"
#include "utility/Sources/Assert.h"

namespace Global
{
namespace UI
{
    namespace
    {
        using u8 = uint8_t;
    } // namespace

    PlayNoteSynchronisationItem::PlayNoteSynchronisationItem(Clavina* parClavina, uint8_t parNoteId, float parVolume,
                                                             Music::NoteLabel::Type parLabel)
        : FClavina(parClavina)
        , FNoteID(parNoteId)
        , FVolume(parVolume)
        , FLabel(parLabel)
    {
        ASSERT_ERROR(FNoteID != static_cast<u8>(-1));
        ASSERT_FATAL(FClavina != nullptr);
    }

    PlayNoteSynchronisationItem::~PlayNoteSynchronisationItem()
    {
        FClavina = nullptr;
    }

    void PlayNoteSynchronisationItem::VirtualExecute()
    {
        if (!ASSERT_FATAL(FClavina != nullptr))
            return;
        // The piano reports (and ignores) a key above 87 itself.
        if (FVolume == 0.f)
            FClavina->StopNote(FNoteID);
        else
            FClavina->PlayNote(FNoteID, FVolume, FLabel);
    }
} // namespace UI
} // namespace Global
