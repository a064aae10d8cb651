#include "adb/keys/rsa_key.h"

#include <mbedtls/asn1write.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/oid.h>
#include <mbedtls/pem.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "adb/keys/public_key.h"

namespace adb {
namespace {

constexpr unsigned kKeyBits = 2048;
constexpr int kExponent = 65537;

// One seeded generator per process; mbed TLS's entropy source is the system's.
class RandomSource {
  public:
    static RandomSource& Instance() {
        static RandomSource source;
        return source;
    }
    static int Generate(void* self, unsigned char* out, size_t size) {
        auto* source = static_cast<RandomSource*>(self);
        std::lock_guard<std::mutex> lock(source->mutex_);
        return source->ready_ ? mbedtls_ctr_drbg_random(&source->drbg_, out, size) : -1;
    }

  private:
    RandomSource() {
        mbedtls_entropy_init(&entropy_);
        mbedtls_ctr_drbg_init(&drbg_);
        static const unsigned char kPersonal[] = "mossgate adb";
        ready_ = mbedtls_ctr_drbg_seed(&drbg_, mbedtls_entropy_func, &entropy_, kPersonal, sizeof kPersonal) == 0;
    }
    ~RandomSource() {
        mbedtls_ctr_drbg_free(&drbg_);
        mbedtls_entropy_free(&entropy_);
    }
    std::mutex mutex_;
    mbedtls_entropy_context entropy_;
    mbedtls_ctr_drbg_context drbg_;
    bool ready_ = false;
};

std::string ErrorText(const char* what, int code) {
    char text[128];
    snprintf(text, sizeof text, "%s (mbed TLS error -0x%04X)", what, static_cast<unsigned>(-code));
    return text;
}

}  // namespace

struct RsaKey::State {
    mbedtls_pk_context pk;
    State() { mbedtls_pk_init(&pk); }
    ~State() { mbedtls_pk_free(&pk); }
    mbedtls_rsa_context* Rsa() const { return mbedtls_pk_rsa(pk); }
};

RsaKey::RsaKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
RsaKey::~RsaKey() = default;

std::unique_ptr<RsaKey> RsaKey::Generate(std::string* error) {
    auto state = std::make_unique<State>();
    int status = mbedtls_pk_setup(&state->pk, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA));
    if (status == 0) {
        status =
            mbedtls_rsa_gen_key(state->Rsa(), RandomSource::Generate, &RandomSource::Instance(), kKeyBits, kExponent);
    }
    if (status != 0) {
        *error = ErrorText("cannot generate an RSA key", status);
        return nullptr;
    }
    return std::unique_ptr<RsaKey>(new RsaKey(std::move(state)));
}

std::unique_ptr<RsaKey> RsaKey::FromPem(std::string_view pem, std::string* error) {
    auto state = std::make_unique<State>();
    // The PEM reader wants the terminating NUL counted in the length.
    std::string text(pem);
    int status = mbedtls_pk_parse_key(&state->pk, reinterpret_cast<const unsigned char*>(text.c_str()), text.size() + 1,
                                      nullptr, 0);
    if (status != 0) {
        *error = ErrorText("not a PEM private key", status);
        return nullptr;
    }
    if (mbedtls_pk_get_type(&state->pk) != MBEDTLS_PK_RSA || mbedtls_pk_get_bitlen(&state->pk) != kKeyBits) {
        *error = "not a 2048-bit RSA key";
        return nullptr;
    }
    auto key = std::unique_ptr<RsaKey>(new RsaKey(std::move(state)));
    if (key->PublicKeyBlob().empty()) {
        *error = "its public exponent does not fit the device's public key format (32 bits)";
        return nullptr;
    }
    return key;
}

std::string RsaKey::ToPkcs8Pem() const {
    // PrivateKeyInfo ::= SEQUENCE { version 0, AlgorithmIdentifier rsaEncryption NULL, OCTET STRING RSAPrivateKey }
    std::vector<unsigned char> buffer(4096);
    unsigned char* start = buffer.data();
    int pkcs1Length = mbedtls_pk_write_key_der(&state_->pk, start, buffer.size());
    if (pkcs1Length <= 0) {
        return {};
    }
    unsigned char* p = start + buffer.size() - pkcs1Length;
    size_t length = static_cast<size_t>(pkcs1Length);
    auto add = [&length](int written) {
        if (written < 0) {
            return false;
        }
        length += static_cast<size_t>(written);
        return true;
    };
    bool ok = add(mbedtls_asn1_write_len(&p, start, length)) &&
              add(mbedtls_asn1_write_tag(&p, start, MBEDTLS_ASN1_OCTET_STRING)) &&
              add(mbedtls_asn1_write_algorithm_identifier(&p, start, MBEDTLS_OID_PKCS1_RSA,
                                                          MBEDTLS_OID_SIZE(MBEDTLS_OID_PKCS1_RSA), 0)) &&
              add(mbedtls_asn1_write_int(&p, start, 0)) && add(mbedtls_asn1_write_len(&p, start, length)) &&
              add(mbedtls_asn1_write_tag(&p, start, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE));
    if (!ok) {
        return {};
    }
    std::vector<unsigned char> pem(4096);
    size_t pemLength = 0;
    if (mbedtls_pem_write_buffer("-----BEGIN PRIVATE KEY-----\n", "-----END PRIVATE KEY-----\n", p, length, pem.data(),
                                 pem.size(), &pemLength) != 0) {
        return {};
    }
    // The reported length counts the terminating NUL.
    return std::string(reinterpret_cast<const char*>(pem.data()), pemLength > 0 ? pemLength - 1 : 0);
}

std::string RsaKey::PublicKeyBlob() const {
    std::string modulus(kModulusBytes, '\0');
    mbedtls_mpi n, e;
    mbedtls_mpi_init(&n);
    mbedtls_mpi_init(&e);
    uint32_t exponent = 0;
    if (mbedtls_rsa_export(state_->Rsa(), &n, nullptr, nullptr, nullptr, &e) == 0 &&
        mbedtls_mpi_write_binary(&n, reinterpret_cast<unsigned char*>(modulus.data()), modulus.size()) == 0) {
        unsigned char exponentBytes[4] = {};
        if (mbedtls_mpi_write_binary(&e, exponentBytes, sizeof exponentBytes) == 0) {
            exponent = uint32_t{exponentBytes[0]} << 24 | uint32_t{exponentBytes[1]} << 16 |
                       uint32_t{exponentBytes[2]} << 8 | exponentBytes[3];
        }
    }
    mbedtls_mpi_free(&n);
    mbedtls_mpi_free(&e);
    return exponent == 0 ? std::string() : EncodePublicKeyBlob(modulus, exponent);
}

std::optional<std::string> RsaKey::SignToken(std::string_view token) const {
    if (token.size() != kAuthTokenSize) {
        return std::nullopt;
    }
    std::string signature(mbedtls_rsa_get_len(state_->Rsa()), '\0');
    if (signature.size() != kSignatureSize ||
        mbedtls_rsa_pkcs1_sign(state_->Rsa(), RandomSource::Generate, &RandomSource::Instance(), MBEDTLS_RSA_PRIVATE,
                               MBEDTLS_MD_SHA1, static_cast<unsigned>(token.size()),
                               reinterpret_cast<const unsigned char*>(token.data()),
                               reinterpret_cast<unsigned char*>(signature.data())) != 0) {
        return std::nullopt;
    }
    return signature;
}

}  // namespace adb
