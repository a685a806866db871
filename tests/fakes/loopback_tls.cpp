/*
 * Builds a key and a certificate in memory, makes the certificate its own issuer, signs it, and
 * installs both in the context, certificate first so that OpenSSL can check the key against it.
 */
#include "fakes/loopback_tls.h"

#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace vantrel::fakes {

void use_self_signed_certificate(boost::asio::ssl::context& tls) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (key == nullptr || certificate == nullptr) throw std::runtime_error("cannot make a key");
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starting a minute back keeps a client with a slightly slow clock from finding it not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 60 * 60);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    if (X509_sign(certificate, key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign the certificate");
    if (SSL_CTX_use_certificate(tls.native_handle(), certificate) != 1 ||
        SSL_CTX_use_PrivateKey(tls.native_handle(), key) != 1)
        throw std::runtime_error("cannot use the certificate");
    // The context holds its own references by now; these calls drop only the local ones.
    X509_free(certificate);
    EVP_PKEY_free(key);
}

}  // namespace vantrel::fakes
