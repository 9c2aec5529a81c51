// Error-correction blocks: de-interleaving and Reed-Solomon correction.
#include <memory>

#include "core/GaloisField.h"
#include "core/ReedSolomonDecoder.h"
#include "twod/qr/QRMatrixReader.h"

// Returns the number of blocks filled, or 0 when the level, the table entry or the codeword count
// does not fit. The caller provides room for kMaxBlocks blocks; after a 0 some lengths may already
// be written.
int QRMatrixReader::DataBlock_getDataBlocks(QRDataBlock* blocks, const std::vector<uint8_t>& codewords,
                                       const Version* version, const ErrorCorrectionLevel* level) {
    if (level->ordinal < 0 || level->ordinal > 3) return 0;
    const ECBlocks& ec = version->ecBlocks[level->ordinal];
    const int count = ec.count1 + (ec.groups == 2 ? ec.count2 : 0);
    if (ec.groups < 1 || count < 1 || count > kMaxBlocks) return 0;

    int total = 0;
    for (int i = 0; i < count; ++i) {
        const int data = i < ec.count1 ? ec.dataCodewords1 : ec.dataCodewords2;
        blocks[i].numDataCodewords = data;
        blocks[i].numCodewords = data + ec.ecCodewordsPerBlock;
        if (data < 1 || blocks[i].numCodewords > QRDataBlock::kCapacity) return 0;
        total += blocks[i].numCodewords;
    }
    // An exact match keeps every pos++ below inside codewords and uses up all of them.
    if (total != static_cast<int>(codewords.size())) return 0;

    // Data codewords go round the blocks one at a time; the longer blocks (at the end)
    // take one more each; then the check words go round the same way.
    const int shorterLength = blocks[0].numCodewords;
    // With two blocks of 15 data words, two of 16 and 18 check words each, shorterLength is 33,
    // shorterData 15 and longerStart 2. Codewords 0 to 59 go round all four blocks, 60 and 61 to
    // the longer two, and check words start at 62.
    const int shorterData = shorterLength - ec.ecCodewordsPerBlock;
    int longerStart = count;
    while (longerStart > 0 && blocks[longerStart - 1].numCodewords != shorterLength) --longerStart;
    size_t pos = 0;
    for (int i = 0; i < shorterData; ++i)
        for (int j = 0; j < count; ++j) blocks[j].codewords[i] = codewords[pos++];
    for (int j = longerStart; j < count; ++j) blocks[j].codewords[shorterData] = codewords[pos++];
    // A longer block's check words sit one place further on, after its extra data word.
    for (int i = shorterData; i < shorterLength; ++i)
        for (int j = 0; j < count; ++j) blocks[j].codewords[j < longerStart ? i : i + 1] = codewords[pos++];
    return count;
}

// Correction runs on a copy widened to int, so a failure returns -1 with the caller's codewords
// unchanged; success overwrites data and check words alike, which lets DecodeBits compare an M1
// block with what was read.
int QRMatrixReader::CorrectErrors(uint8_t* codewords, int numCodewords, int numDataCodewords) {
    auto received = std::make_shared<std::vector<int>>(codewords, codewords + numCodewords);
    ReedSolomonDecoder decoder(GaloisField::QR_CODE_FIELD_256);
    if (decoder.Decode(received, numCodewords - numDataCodewords) < 0) return -1;
    for (int i = 0; i < numCodewords; ++i) codewords[i] = static_cast<uint8_t>((*received)[static_cast<size_t>(i)]);
    return 1;
}
