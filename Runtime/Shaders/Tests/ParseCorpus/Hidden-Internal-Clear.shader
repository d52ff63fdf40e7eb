Shader "Hidden/Internal-Clear" {
  SubShader {
    Pass { ZTest Always Cull Off ColorMask RGBA }
  }
  Fallback Off
}
