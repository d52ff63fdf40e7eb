Shader "Sprites/Default" {
  Properties { _MainTex ("Sprite Texture", 2D) = "white" {} }
  SubShader {
    Tags { "Queue"="Transparent" }
    Pass {
      Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
  Fallback Off
}
