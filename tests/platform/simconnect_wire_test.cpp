// The wire format and data blocks: what one side writes, the other reads back unchanged;
// damaged frames are refused rather than misread.
#include "platform/simconnect/data_block.h"
#include "platform/simconnect/wire_format.h"

#include <gtest/gtest.h>

namespace {

using namespace simconnect;

// Encodes a value, cuts the frame back out of the bytes, decodes its body and compares the result
// with the input; data blocks make the same trip through packing and unpacking. The cut comes
// before the decoding: it tells whether a whole frame is there and hands over the body that the
// decoders take. The damage cases shorten valid bytes, change a single one or announce an absurd
// length, so that a refusal can be put down to that one change.
TEST(SimconnectWire, CallAndMessageSurviveTheRoundTrip) {
    Call call;
    call.kind = CallKind::AICreateNonATCAircraft;
    call.packetId = 77;
    call.requestId = 104;
    call.name = "Boeing 737-800 Tarnwick Air";
    call.unit = "D-ABCD";
    call.position = {47.5, 8.5, 1400.0, 0.5, 0.0, 160.0, 1, 0};
    call.block = {1, 2, 3};
    std::vector<std::uint8_t> bytes;
    gf_appendCall(bytes, call);
    const FrameCut cut = gf_cutFrame(bytes);
    ASSERT_EQ(cut.status, FrameStatus::Complete);
    // What was consumed covers the whole buffer, header included, so a reader that drops this many
    // bytes finds the next frame at the front.
    EXPECT_EQ(cut.consumed, bytes.size());
    const auto back = gf_decodeCall(cut.body);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, call.kind);
    EXPECT_EQ(back->packetId, 77u);
    EXPECT_EQ(back->name, call.name);
    EXPECT_EQ(back->unit, "D-ABCD");
    EXPECT_DOUBLE_EQ(back->position.heading, 160.0);
    EXPECT_EQ(back->position.onGround, 1u);
    EXPECT_EQ(back->block, call.block);

    Recv message;
    message.id = RecvId::Open;
    message.applicationName = "Lockheed Martin\u00ae Prepar3D\u00ae v6";
    message.applicationVersion = {6, 1, 11, 31613};
    message.block = {9, 8};
    // The cut takes the first frame in the buffer; with the call still in front, the message
    // decoder would be given the wrong body.
    bytes.clear();
    gf_appendRecv(bytes, message);
    const auto recv = gf_decodeRecv(gf_cutFrame(bytes).body);
    ASSERT_TRUE(recv);
    EXPECT_EQ(recv->id, RecvId::Open);
    EXPECT_EQ(recv->applicationName, message.applicationName);
    EXPECT_EQ(recv->applicationVersion.buildMinor, 31613u);
    EXPECT_EQ(recv->block, message.block);
}

TEST(SimconnectWire, PartialAndDamagedFramesAreNotMisread) {
    Call call;
    call.kind = CallKind::SetDataOnSimObject;
    call.block.assign(64, 7);
    std::vector<std::uint8_t> bytes;
    gf_appendCall(bytes, call);
    // One byte short is no damage: on a stream the rest may still arrive, so the answer is to
    // wait.
    EXPECT_EQ(gf_cutFrame(std::span(bytes).first(bytes.size() - 1)).status, FrameStatus::NeedMore);

    // This must not end as NeedMore, or a reader would go on gathering bytes for a length that
    // never arrives.
    std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 0x01};
    EXPECT_EQ(gf_cutFrame(huge).status, FrameStatus::Malformed);

    auto body = gf_cutFrame(bytes).body;
    // The cut has already accepted the frame, so here the decoder itself has to notice that three
    // bytes are missing.
    std::vector<std::uint8_t> truncated(body.begin(), body.end() - 3);
    EXPECT_FALSE(gf_decodeCall(truncated));

    std::vector<std::uint8_t> badKind(body.begin(), body.end());
    // The index counts within the body. If the layout moves the kind, this line damages another
    // field and has to move with it.
    badKind[1] = 99;  // no such call
    EXPECT_FALSE(gf_decodeCall(badKind));
    EXPECT_FALSE(gf_decodeRecv(body)) << "a call is no message";

    std::vector<std::uint8_t> hello;
    gf_appendHello(hello, "Tarnwick_P3D");
    EXPECT_EQ(gf_decodeHello(gf_cutFrame(hello).body), "Tarnwick_P3D");
    // Unlike the index above, this one counts from the start of the whole frame, with its header.
    hello[6] = 'X';  // magic
    EXPECT_FALSE(gf_decodeHello(gf_cutFrame(hello).body));
}

TEST(SimconnectDataBlock, PacksInFieldOrderWithTheTypesSizes) {
    const std::vector<DataField> fields = {{"PLANE ALT ABOVE GROUND", "feet", DataType::Float64},
                                           {"SIM ON GROUND", "Bool", DataType::Int64},
                                           {"ATC ID", "", DataType::String32},
                                           {"TITLE", "", DataType::StringV}};
    const std::vector<DataValue> values = {12.5, std::int64_t{1}, std::string("D-ABCD"), std::string("Airbus A320")};
    const auto block = gf_packData(fields, values);
    // The fields follow one another without gaps, at 0, 8, 16 and 48. The last text has 11
    // characters, so its zero makes 12 and no padding is added.
    ASSERT_EQ(block.size(), 8u + 8u + 32u + 12u);  // "Airbus A320" + zero, padded to 4
    EXPECT_DOUBLE_EQ(gf_readFloat64(block, 0), 12.5);
    EXPECT_EQ(gf_readInt64(block, 8), 1);
    EXPECT_EQ(gf_readText(block, 16, 32), "D-ABCD");
    EXPECT_EQ(gf_readText(block, 48, 0), "Airbus A320");
    const auto back = gf_unpackData(fields, block);
    ASSERT_TRUE(back);
    // The short text in the 32-byte field must come back without its filler for this to hold.
    EXPECT_EQ(*back, values);
}

TEST(SimconnectDataBlock, LongTextsAreCutAndWrongSizesRefused) {
    const std::vector<DataField> fields = {{"ATC ID", "", DataType::String8}};
    const auto block = gf_packData(fields, {std::string("ABCDEFGHIJ")});
    ASSERT_EQ(block.size(), 8u);
    EXPECT_EQ(gf_readText(block, 0, 8), "ABCDEFG") << "room is left for the terminating zero";

    const std::vector<DataField> pose = {{"PLANE LATITUDE", "degree", DataType::Float64},
                                         {"PLANE LONGITUDE", "degree", DataType::Float64}};
    // Two Float64 fields need exactly 16 bytes; 15 and 17 miss that by one on either side, so a
    // mere minimum check would not pass.
    const std::vector<std::uint8_t> shortBlock(15, 0), longBlock(17, 0), exact(16, 0);
    EXPECT_FALSE(gf_unpackData(pose, shortBlock));
    EXPECT_FALSE(gf_unpackData(pose, longBlock));
    EXPECT_TRUE(gf_unpackData(pose, exact));
    // The value would need bytes 8 to 15, but the block ends with byte 14.
    EXPECT_EQ(gf_readFloat64(shortBlock, 8), 0.0) << "reading past the end gives zero";
}

}  // namespace
