#include <gtest/gtest.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <fstream>
#include <sstream>

#include "adb/keys/public_key.h"
#include "adb/keys/rsa_key.h"
#include "tools/device_simulator/device_crypto.h"

namespace adb {
namespace {

// A key pair that Debian's adb wrote with `adb keygen`.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(ADB_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<RsaKey> DebianKey() {
    std::string error;
    std::unique_ptr<RsaKey> key = RsaKey::FromPem(ReadFixture("debian_adbkey"), &error);
    EXPECT_TRUE(key) << error;
    return key;
}

TEST(PublicKeyFormat, MatchesTheStructDebiansAdbWrote) {
    std::string line = ReadFixture("debian_adbkey.pub");
    std::optional<std::string> theirs = ParsePublicKeyLine(line);
    ASSERT_TRUE(theirs);
    std::unique_ptr<RsaKey> key = DebianKey();
    ASSERT_TRUE(key);
    std::string ours = key->PublicKeyBlob();
    ASSERT_EQ(ours.size(), kPublicKeyBlobSize);
    // Word count, n0inv, modulus, rr and exponent, byte for byte.
    EXPECT_EQ(ours, *theirs);
    EXPECT_EQ(FormatPublicKeyLine(ours, "@unknown"), line);
}

TEST(PublicKeyFormat, DecodingChecksTheMontgomeryValues) {
    std::unique_ptr<RsaKey> key = DebianKey();
    ASSERT_TRUE(key);
    std::string blob = key->PublicKeyBlob();
    std::optional<PublicKeyNumbers> numbers = DecodePublicKeyBlob(blob);
    ASSERT_TRUE(numbers);
    EXPECT_TRUE(numbers->montgomeryValuesCorrect);
    EXPECT_EQ(numbers->exponent, 65537u);
    EXPECT_EQ(EncodePublicKeyBlob(numbers->modulusBigEndian, numbers->exponent), blob);
    blob[4] ^= 0x01;  // n0inv
    EXPECT_FALSE(DecodePublicKeyBlob(blob)->montgomeryValuesCorrect);
    blob[4] ^= 0x01;
    blob[300] ^= 0x10;  // rr
    EXPECT_FALSE(DecodePublicKeyBlob(blob)->montgomeryValuesCorrect);
    EXPECT_FALSE(DecodePublicKeyBlob(blob.substr(1)));
    EXPECT_TRUE(EncodePublicKeyBlob(std::string(255, '\x7f'), 65537).empty());
}

TEST(PublicKeyLine, RefusesWhatIsNotABase64Struct) {
    EXPECT_FALSE(ParsePublicKeyLine("not base64! user@host"));
    EXPECT_FALSE(ParsePublicKeyLine(Base64Encode("short") + " user@host"));
    EXPECT_EQ(Base64Decode(Base64Encode(std::string("\0\1\2\xff", 4))), std::string("\0\1\2\xff", 4));
}

TEST(PrivateKeyFile, IsWrittenAsPkcs8AndReadBackAsTheSameKey) {
    std::unique_ptr<RsaKey> key = DebianKey();
    ASSERT_TRUE(key);
    std::string pem = key->ToPkcs8Pem();
    EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
    EXPECT_NE(pem.find("-----END PRIVATE KEY-----\n"), std::string::npos);
    std::string error;
    std::unique_ptr<RsaKey> again = RsaKey::FromPem(pem, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->PublicKeyBlob(), key->PublicKeyBlob());
    // Debian's adb writes the same DER, so the same text.
    EXPECT_EQ(pem, ReadFixture("debian_adbkey"));
}

TEST(PrivateKeyFile, AlsoTakesPkcs1AndRefusesOtherKeys) {
    mbedtls_pk_context pk;
    mbedtls_pk_init(&pk);
    std::string pkcs8 = ReadFixture("debian_adbkey");
    ASSERT_EQ(
        mbedtls_pk_parse_key(&pk, reinterpret_cast<const unsigned char*>(pkcs8.c_str()), pkcs8.size() + 1, nullptr, 0),
        0);
    unsigned char buffer[4096];
    ASSERT_EQ(mbedtls_pk_write_key_pem(&pk, buffer, sizeof buffer), 0);
    mbedtls_pk_free(&pk);
    std::string pkcs1(reinterpret_cast<char*>(buffer));
    ASSERT_EQ(pkcs1.rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
    std::string error;
    std::unique_ptr<RsaKey> key = RsaKey::FromPem(pkcs1, &error);
    ASSERT_TRUE(key) << error;
    EXPECT_EQ(key->PublicKeyBlob(), DebianKey()->PublicKeyBlob());
    EXPECT_FALSE(RsaKey::FromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", &error));
    EXPECT_FALSE(error.empty());
}

TEST(TokenSignature, IsPkcs1OverTheTokenAsASha1DigestAndVerifies) {
    std::unique_ptr<RsaKey> key = DebianKey();
    ASSERT_TRUE(key);
    std::string token = "0123456789abcdefghij";
    std::optional<std::string> signature = key->SignToken(token);
    ASSERT_TRUE(signature);
    ASSERT_EQ(signature->size(), kSignatureSize);
    EXPECT_TRUE(simulator::VerifyTokenSignature(key->PublicKeyBlob(), token, *signature));
    EXPECT_FALSE(simulator::VerifyTokenSignature(key->PublicKeyBlob(), "0123456789abcdefghiJ", *signature));

    // Undo the signature with the public key: 00 01 FF.. 00, SHA-1 DigestInfo, then the token itself.
    std::optional<PublicKeyNumbers> numbers = DecodePublicKeyBlob(key->PublicKeyBlob());
    mbedtls_rsa_context rsa;
    mbedtls_rsa_init(&rsa, MBEDTLS_RSA_PKCS_V15, 0);
    const unsigned char exponent[] = {0x01, 0x00, 0x01};
    ASSERT_EQ(mbedtls_rsa_import_raw(&rsa, reinterpret_cast<const unsigned char*>(numbers->modulusBigEndian.data()),
                                     256, nullptr, 0, nullptr, 0, nullptr, 0, exponent, 3),
              0);
    ASSERT_EQ(mbedtls_rsa_complete(&rsa), 0);
    unsigned char block[256];
    ASSERT_EQ(mbedtls_rsa_public(&rsa, reinterpret_cast<const unsigned char*>(signature->data()), block), 0);
    mbedtls_rsa_free(&rsa);
    std::string expected("\x00\x01", 2);
    expected += std::string(218, '\xff');
    expected += std::string("\x00\x30\x21\x30\x09\x06\x05\x2b\x0e\x03\x02\x1a\x05\x00\x04\x14", 16);
    expected += token;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 256), expected);
}

TEST(TokenSignature, RefusesTokensOfAnotherSizeAndOtherKeys) {
    std::unique_ptr<RsaKey> key = DebianKey();
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->SignToken("nineteen bytes long"));
    std::string error;
    std::unique_ptr<RsaKey> other = RsaKey::Generate(&error);
    ASSERT_TRUE(other) << error;
    std::string token = simulator::RandomToken();
    ASSERT_EQ(token.size(), kAuthTokenSize);
    EXPECT_FALSE(simulator::VerifyTokenSignature(key->PublicKeyBlob(), token, *other->SignToken(token)));
    EXPECT_TRUE(simulator::VerifyTokenSignature(other->PublicKeyBlob(), token, *other->SignToken(token)));
}

}  // namespace
}  // namespace adb
