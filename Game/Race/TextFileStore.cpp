/*
 * Reads and writes whole text files below one base folder through the runtime's stream classes.
 * Both directions join the path, open a stream and do their work inside ClosingAfter, which closes
 * the stream whether the work finishes or raises. No state is kept between calls, so the path is
 * built afresh each time.
 */
#include "Game/Race/TextFileStore.h"

#include "Game/GameTexts.h"
#include "Game/Race/TextJoin.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Runs `body`, closing the reader or writer also when it raises.
template <class T, class Body> void ClosingAfter(T* closable, const Body& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException&)
    {
        // Closing comes before the rethrow, so the file is released by the time the caller sees
        // the original exception.
        closable->Close();
        throw;
    }
    // Outside the try, so an exception from this Close is not answered with a second Close.
    closable->Close();
}

Ref<ManagedString> TextFileStore_ReadText(void*, ManagedString* folder, ManagedString* fileName,
                                          const Method*)
{
    return TextFileStore::ReadText(folder, fileName);
}
void TextFileStore_WriteText(void*, ManagedString* folder, ManagedString* fileName, ManagedString* text,
                             const Method*)
{
    TextFileStore::WriteText(folder, fileName, text);
}
} // namespace

ManagedString* TextFileStore::BaseFolder()
{
    return vantor::Path::Combine(vantor::Environment::GetFolderPath(vantor::SpecialFolder::Personal),
                                 vantor::StringNew(texts::kTextStoreFolder));
}

ManagedString* TextFileStore::ReadText(ManagedString* folder, ManagedString* fileName)
{
    // No separator is added: base "D/G", folder "/ghosts/" and file "a.txt" give
    // "D/G/ghosts/a.txt".
    Ref<ManagedString> path = JoinTexts({BaseFolder(), folder, fileName});
    Ref<vantor::StreamReader> reader = vantor::StreamReader::New(path.Get(), true, 4096);
    Ref<ManagedString> text;
    ClosingAfter(reader.Get(), [&] { text = reader->ReadToEnd(); });
    return text.Get();
}

void TextFileStore::WriteText(ManagedString* folder, ManagedString* fileName, ManagedString* text)
{
    Ref<ManagedString> directory = JoinTexts({BaseFolder(), folder});
    // The writer creates a missing file but not a missing folder, so this has to come first.
    vantor::Directory::CreateDirectory(directory.Get());
    Ref<vantor::StreamWriter> writer = vantor::StreamWriter::New(JoinTexts({directory.Get(), fileName}));
    ClosingAfter(writer.Get(),
                 [&]
                 {
                     writer->Write(text);
                     writer->Flush();
                 });
}

// Abstract and sealed together mark a static class, which cannot be instantiated.
VANTOR_CLASS_BEGIN(TextFileStore, "", "TextFileStore", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("ReadText", &TextFileStore_ReadText)
VANTOR_STATIC_METHOD("WriteText", &TextFileStore_WriteText)
VANTOR_CLASS_END()
} // namespace game
