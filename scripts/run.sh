#!/usr/bin/env bash
# Builds Tarvo, creates a ready database with sample data beside the program when
# none is there, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF
bin=build/bin
if [ ! -f "$bin/tarvo.mdb" ]; then
  pwfile=$(mktemp)
  trap 'rm -f "$pwfile"' EXIT
  # The sample database's first password; TARVO_DEMO_PASSWORD sets another.
  demo_password="${TARVO_DEMO_PASSWORD:-admin}"
  printf '%s\n' "$demo_password" >"$pwfile"
  "$bin/tarvo-admin" create "$bin/tarvo.mdb" --demo --admin-password-file "$pwfile"
  rm -f "$pwfile"
  echo
  echo "A sample database was created: $bin/tarvo.mdb"
  echo "Log in as user ADMIN with the password $demo_password (answer Não to the first question,"
  echo "or Sim to register your own account at once); then register your own accounts"
  echo "(Utilitários > Gerenciador de Senhas) and change that password."
  echo
else
  echo "Using the database $bin/tarvo.mdb (log in with your account; the sample one is ADMIN / admin)."
fi
exec "$bin/tarvo"
