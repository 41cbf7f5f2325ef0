# Encryption, whole process: tvstd crypt / uncrypt against openssl enc on the
# same 200 MB (8 MB under --quick). The password travels in the environment
# for both. Sourced by bench/compare.sh.
mb=200
[ "$QUICK" = 1 ] && mb=8
# Incompressible bytes: the ciphers do not care, and nothing can shortcut them.
head -c $((mb << 20)) /dev/urandom >plain
export TVSTD_BENCH_PASS=bench
pw="--password-env TVSTD_BENCH_PASS"
ossl="openssl enc -aes-128-cbc -pbkdf2 -pass env:TVSTD_BENCH_PASS"
"$TVSTD" crypt -a byte $pw -o byte.enc plain
"$TVSTD" crypt -a rc5 $pw -o rc5.enc plain
"$TVSTD" crypt -a none -f text -o plain.txt plain
$ossl -in plain -out aes.enc
openssl enc -a -in plain -out plain.b64

bench_job "encrypt ${mb} MB, byte cipher (vs aes-128-cbc)" 0.31 \
  "$TVSTD crypt -a byte $pw --force -o out plain" "$ossl -in plain -out out"
bench_job "decrypt ${mb} MB, byte cipher (vs aes-128-cbc -d)" 0.25 \
  "$TVSTD uncrypt -a byte $pw --force -o out byte.enc" "$ossl -d -in aes.enc -out out"
bench_job "encrypt ${mb} MB, rc5 (vs aes-128-cbc)" 0.18 \
  "$TVSTD crypt -a rc5 $pw --force -o out plain" "$ossl -in plain -out out"
bench_job "decrypt ${mb} MB, rc5 (vs aes-128-cbc -d)" 0.18 \
  "$TVSTD uncrypt -a rc5 $pw --force -o out rc5.enc" "$ossl -d -in aes.enc -out out" 1.0
bench_job "encrypt ${mb} MB, byte cipher to stdout (-o -)" - \
  "$TVSTD crypt -a byte $pw --force -o - plain >out" "$ossl -in plain >out"
bench_job "text form ${mb} MB, encode (vs openssl enc -a)" 0.22 \
  "$TVSTD crypt -a none -f text --force -o out plain" "openssl enc -a -in plain -out out" 1.5
bench_job "text form ${mb} MB, decode (vs openssl enc -d -a)" 0.22 \
  "$TVSTD uncrypt -a none -f text --force -o out plain.txt" \
  "openssl enc -d -a -in plain.b64 -out out" 1.5
bench_job "text form ${mb} MB, byte cipher (vs aes-128-cbc -a)" - \
  "$TVSTD crypt -a byte -f text $pw --force -o out plain" "$ossl -a -in plain -out out"
