#!/usr/bin/env bash
# Functions that make the files of a signed-in test service. Source it.
#   make_test_authority DIR
#     a certificate authority made now (DIR/ca.pem, its key DIR/ca.key) and
#     one server key (DIR/server.key) with three certificates from that
#     authority: DIR/server.pem for 127.0.0.1, DIR/other-host.pem for
#     127.0.0.2 only, DIR/expired.pem for 127.0.0.1, expired in 2020.
#   make_password_files DIR USER PASSWORD REALM
#     DIR/users.htpasswd (apr1) and DIR/users.htdigest with that one user.
#   add_password_user DIR USER PASSWORD
#     one more user in DIR/users.htpasswd.

make_test_authority() {
  local dir=$1
  mkdir -p "$dir"
  (
    cd "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
      -subj "/CN=Glossix test authority" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1\n' > server.ext
    printf 'subjectAltName=IP:127.0.0.2\n' > other-host.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
      -extfile server.ext -out server.pem 2>/dev/null
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
      -extfile other-host.ext -out other-host.pem 2>/dev/null
    # openssl ca takes fixed dates, which openssl x509 cannot.
    mkdir -p ca-db
    : > ca-db/index.txt
    cat > ca-db/ca.conf <<CONF
[ca]
default_ca = test
[test]
database = $dir/ca-db/index.txt
new_certs_dir = $dir/ca-db
serial = $dir/ca-db/serial
default_md = sha256
policy = any
copy_extensions = none
[any]
commonName = supplied
[server]
subjectAltName = IP:127.0.0.1
CONF
    echo 01 > ca-db/serial
    openssl ca -batch -config ca-db/ca.conf -extensions server -cert ca.pem -keyfile ca.key \
      -startdate 20200101000000Z -enddate 20200102000000Z -in server.csr -out expired.pem 2>/dev/null
  )
}

make_password_files() {
  local dir=$1 user=$2 password=$3 realm=$4
  printf '%s:%s\n' "$user" "$(openssl passwd -apr1 "$password")" > "$dir/users.htpasswd"
  printf '%s:%s:%s\n' "$user" "$realm" "$(printf '%s:%s:%s' "$user" "$realm" "$password" | md5sum | cut -d' ' -f1)" \
    > "$dir/users.htdigest"
}

add_password_user() {
  local dir=$1 user=$2 password=$3
  printf '%s:%s\n' "$user" "$(openssl passwd -apr1 "$password")" >> "$dir/users.htpasswd"
}
